// The rows of the network groups table, in the order given; the id of each row is under IdRole.
#pragma once

#include "Models/DirectoryModel.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>

class LanguageManager;

class DirectoryGroupTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ShortName, FullName, GID, Members, Nested, State, ColumnCount };
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit DirectoryGroupTableModel(LanguageManager* lang, QObject* parent = nullptr);

    void setGroups(const QList<DirectoryGroup>& groups);
    const QList<DirectoryGroup>& groups() const { return m_groups; }
    // The row of a group, or -1.
    int rowOf(const QUuid& id) const;
    // Header and state texts in the current language.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LanguageManager* m_lang;
    QList<DirectoryGroup> m_groups;
    // Made once: every visible cell asks for them at each paint.
    QIcon m_icon;
    QFont m_digitsFont;
    QFont m_stateFont;
};
