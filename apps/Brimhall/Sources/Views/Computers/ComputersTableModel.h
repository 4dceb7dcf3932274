// The rows of the Computers table: one computer a row, in the store's order, eight columns.
#pragma once

#include "Models/ComputerModel.h"

#include <QAbstractTableModel>
#include <QList>

class LanguageManager;

class ComputersTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { status, name, role, publicIP, metaIP, auth, link, system, numberOfColumns };
    enum Role {
        IdRole = Qt::UserRole + 1,
        StatusKindRole, // StatusLight::Kind as int
        RoleKindRole,   // RoleKind as int
        NoteRole,       // the note, when there is one
        SymbolRole,     // the symbol name of the auth and link columns
    };

    explicit ComputersTableModel(LanguageManager* lang, QObject* parent = nullptr);

    // The language changed: the role texts and column titles are drawn again.
    void retranslate();

    void setComputers(const QList<XsanComputer>& computers);
    const QList<XsanComputer>& computers() const { return m_computers; }

    // The tooltip of the link column: the stored detail, else a fixed word for the link flag.
    static UiText linkToolTip(const XsanComputer& computer);
    // "OS · Xsan" as stored.
    static QString systemText(const XsanComputer& computer);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LanguageManager* m_lang;
    QList<XsanComputer> m_computers;
};
