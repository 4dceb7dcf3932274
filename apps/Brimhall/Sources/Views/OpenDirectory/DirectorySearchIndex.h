// The users and groups a search keeps, found through lower-cased keys made once per listing instead of once per
// keystroke. Keeps exactly what OpenDirectoryView::filteredUsers and filteredGroups keep.
#pragma once

#include "Models/DirectoryModel.h"

#include <QList>
#include <QStringList>

class DirectorySearchIndex {
public:
    QList<DirectoryUser> users(const QList<DirectoryUser>& all, const QString& search);
    QList<DirectoryGroup> groups(const QList<DirectoryGroup>& all, const QString& search);

private:
    QList<DirectoryUser> m_users; // the listing the keys were made of (shared with the store's, so compared fast)
    QStringList m_userKeys;
    QList<DirectoryGroup> m_groups;
    QStringList m_groupKeys;
};
