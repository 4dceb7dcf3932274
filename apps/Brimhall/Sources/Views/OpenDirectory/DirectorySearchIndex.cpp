#include "Views/OpenDirectory/DirectorySearchIndex.h"

#include "Views/OpenDirectory/OpenDirectoryView.h"

namespace {

// The searched fields joined by line breaks, which a search text never holds, so no match spans two fields.
template <typename T, typename KeyOf>
QList<T> keep(const QList<T>& all, const QString& search, QList<T>& keyed, QStringList& keys, KeyOf keyOf) {
    if (!(keyed == all)) {
        keyed = all;
        keys.clear();
        keys.reserve(all.size());
        for (const T& item : all)
            keys.append(keyOf(item));
    }
    const QString query = search.toLower();
    QList<T> kept;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (keys.at(i).contains(query))
            kept.append(all.at(i));
    return kept;
}

bool plainSearch(const QString& search) {
    return !search.isEmpty() && !search.contains(QLatin1Char('\n'));
}

} // namespace

QList<DirectoryUser> DirectorySearchIndex::users(const QList<DirectoryUser>& all, const QString& search) {
    if (!plainSearch(search))
        return OpenDirectoryView::filteredUsers(all, search);
    return keep(all, search, m_users, m_userKeys, [](const DirectoryUser& u) {
        return u.shortName.toLower() + QLatin1Char('\n') + u.fullName.toLower() + QLatin1Char('\n') + u.email.toLower();
    });
}

QList<DirectoryGroup> DirectorySearchIndex::groups(const QList<DirectoryGroup>& all, const QString& search) {
    if (!plainSearch(search))
        return OpenDirectoryView::filteredGroups(all, search);
    return keep(all, search, m_groups, m_groupKeys, [](const DirectoryGroup& g) {
        return g.shortName.toLower() + QLatin1Char('\n') + g.fullName.toLower();
    });
}
