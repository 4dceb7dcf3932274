// The users and groups a search keeps, found through lower-cased keys made once per listing instead of once per
// keystroke, and while a search is being typed further only among what the shorter search kept. Keeps exactly
// what OpenDirectoryView::filteredUsers and filteredGroups keep.
#pragma once

#include "Models/DirectoryModel.h"

#include <QList>
#include <QStringList>

class DirectorySearchIndex {
public:
    // The positions in `all` of the accounts kept, in order.
    QList<int> userRows(const QList<DirectoryUser>& all, const QString& search);
    QList<int> groupRows(const QList<DirectoryGroup>& all, const QString& search);

    QList<DirectoryUser> users(const QList<DirectoryUser>& all, const QString& search);
    QList<DirectoryGroup> groups(const QList<DirectoryGroup>& all, const QString& search);

    // One kind's keys and its last search.
    template <typename T> struct Keys {
        QList<T> listing; // the listing the keys were made of (shared with the store's, so compared fast)
        QStringList keys;
        QString lastQuery; // lower-cased; empty when nothing was searched in this listing
        QList<int> lastRows;
    };

private:
    Keys<DirectoryUser> m_users;
    Keys<DirectoryGroup> m_groups;
};
