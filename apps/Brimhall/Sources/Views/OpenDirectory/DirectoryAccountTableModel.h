// What the users and the groups tables share: the short name with the kind's icon, the full name, the numeric
// id, the account state, and two columns of the kind's own between them. Rows in the order given; the id of
// each row is under IdRole.
#pragma once

#include "Models/DirectoryModel.h"
#include "Views/Components/ColumnSpec.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>

class LanguageManager;

class DirectoryAccountTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum SharedColumn { NameColumn, FullNameColumn, NumberColumn, StateColumn = 5, ColumnTotal };
    enum Role { IdRole = Qt::UserRole + 1 };

    // The row of an account, or -1.
    int rowOf(const QUuid& id) const;
    QUuid idAt(int row) const { return account(row).id; }
    // Header and state texts in the current language.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // One row's shared fields.
    struct Account {
        const QUuid& id;
        const QString& shortName;
        const QString& fullName;
        qint64 number;
        DirectoryAccountState state;
    };

    // columns: the kind's six columns, a list that outlives the model.
    DirectoryAccountTableModel(LanguageManager* lang, const QString& iconName, ColumnSpecs::List columns,
                               QObject* parent);

    virtual int accountCount() const = 0;
    virtual Account account(int row) const = 0;
    // The cells of the kind's own columns.
    virtual QVariant ownCell(int row, int column, int role) const = 0;

    // Made once: every visible cell asks for it at each paint.
    QFont m_digitsFont;

private:
    LanguageManager* m_lang;
    ColumnSpecs::List m_columns;
    QIcon m_icon;
    QFont m_stateFont;
};
