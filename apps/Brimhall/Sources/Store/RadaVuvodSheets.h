// Which of the store's sheets are up and what each was opened on, keyed by the sheet; one signal tells which changed.
#pragma once

#include <QObject>
#include <QSet>
#include <QUuid>

#include <array>
#include <cstddef>

// Every sheet the store raises. The main view presents the first eight, the directory screen the last four.
enum class Sheet {
    createVolume,
    configureSAN,
    labelLUN,
    setHostName,
    backupSAN,
    backupOD,
    exportClientProfile,
    dirAdminAuth,
    createUser,
    createGroup,
    editUser,
    editGroupMembers,
};
inline constexpr std::size_t sheetCount = std::size_t(Sheet::editGroupMembers) + 1;

// What a sheet was opened on: the LUNs to label (none: every free LUN), the user or the group to edit.
using SheetSubject = QSet<QUuid>;

class RadaVuvodSheets : public QObject {
    Q_OBJECT
public:
    explicit RadaVuvodSheets(QObject* parent = nullptr) : QObject(parent) {}

    bool isShown(Sheet sheet) const { return at(sheet).shown; }
    // Stays after the sheet goes, until it is presented again or its work is done.
    SheetSubject subject(Sheet sheet) const { return at(sheet).subject; }

    // What views may do: raise a sheet on a subject, and lower it. Each notifies only on a real change.
    void present(Sheet sheet, const SheetSubject& subject = {});
    void dismiss(Sheet sheet);
    // The sheet's work is done: what it was opened on no longer stands.
    void forgetSubject(Sheet sheet);

signals:
    void sheetChanged(Sheet sheet);

private:
    struct State {
        bool shown = false;
        SheetSubject subject;
    };
    const State& at(Sheet sheet) const { return m_states[std::size_t(sheet)]; }
    State& at(Sheet sheet) { return m_states[std::size_t(sheet)]; }

    std::array<State, sheetCount> m_states{};
};
