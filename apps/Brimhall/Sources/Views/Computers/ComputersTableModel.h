// The rows of the Computers table: one computer a row, in the store's order, eight columns.
#pragma once

#include "Models/ComputerModel.h"
#include "Views/Components/ColumnSpec.h"

#include <QAbstractTableModel>
#include <QList>

class LanguageManager;

class ComputersTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { status, name, role, publicIP, metaIP, auth, link, system, numberOfColumns };
    // The role, the addresses and the small columns keep their whole content; names with their notes are what the
    // table is read for, so they have their width before the system column grows, and take the spare.
    static constexpr auto kColumns = describeColumns<numberOfColumns>({
        {status, "computers.col.status", ColumnFit::wholeContent(0)},
        {name, "computers.col.name", ColumnFit::read(180, 240)},
        {role, "computers.col.role", ColumnFit::wholeContent(0)},
        {publicIP, "computers.col.publicIP", ColumnFit::wholeContent(0)},
        {metaIP, "computers.col.metaIP", ColumnFit::wholeContent(0)},
        {auth, "computers.col.auth", ColumnFit::wholeContent(0)},
        {link, "computers.col.link", ColumnFit::wholeContent(0)},
        {system, "computers.col.system", ColumnFit::flexible(140, 180)},
    });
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
