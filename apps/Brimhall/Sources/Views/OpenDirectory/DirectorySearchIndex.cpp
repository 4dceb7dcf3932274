/*
 * Turns a search text into the positions of the accounts it keeps. An empty search keeps every
 * row, a search with a line break goes through the view's own filter, and the rest go to keep(),
 * which looks for the lower-cased text in prepared keys. Users and groups each have their own
 * cache of listing, keys and last result, renewed when the listing differs. The list-returning
 * methods build on the row-returning ones.
 */
#include "Views/OpenDirectory/DirectorySearchIndex.h"

#include "Views/OpenDirectory/OpenDirectoryView.h"

#include <numeric>

namespace {

QList<int> allRows(qsizetype count) {
    QList<int> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// `kept` must be a subsequence of `all`. For all {a, b, c} and kept {a, c}, a matches at 0, b is
// passed over and c matches at 2, giving {0, 2}. The walk ends as soon as every kept item is
// placed.
template <typename T> QList<int> rowsOf(const QList<T>& all, const QList<T>& kept) {
    // The plain filter keeps items in order; walk both lists once.
    QList<int> rows;
    rows.reserve(kept.size());
    qsizetype k = 0;
    for (qsizetype i = 0; i < all.size() && k < kept.size(); ++i)
        if (all.at(i) == kept.at(k)) {
            rows.append(int(i));
            ++k;
        }
    return rows;
}

// The searched fields joined by line breaks, which a search text never holds, so no match spans two fields.
template <typename T, typename KeyOf>
QList<int> keep(const QList<T>& all, const QString& search, DirectorySearchIndex::Keys<T>& index, KeyOf keyOf) {
    if (!(index.listing == all)) {
        index.listing = all;
        index.keys.clear();
        index.keys.reserve(all.size());
        for (const T& item : all)
            index.keys.append(keyOf(item));
        // The old rows are positions in the previous listing; narrowing from them would pick wrong
        // accounts or run past the keys.
        index.lastQuery.clear();
        index.lastRows.clear();
    }
    const QString query = search.toLower();
    // What a longer search keeps is among what a search it contains kept.
    const bool narrowing = !index.lastQuery.isEmpty() && query.contains(index.lastQuery);
    // After "jo", a search for "jon" or "major" tests just the rows "jo" kept. Going back from
    // "jon" to "jo" is not narrowing, so all keys are tested again. Both branches go upwards
    // through the rows, which keeps listing order.
    QList<int> kept;
    if (narrowing) {
        for (int row : std::as_const(index.lastRows))
            if (index.keys.at(row).contains(query))
                kept.append(row);
    } else {
        for (qsizetype i = 0; i < all.size(); ++i)
            if (index.keys.at(i).contains(query))
                kept.append(int(i));
    }
    index.lastQuery = query;
    index.lastRows = kept;
    return kept;
}

// A line break in the search could match the separator between two joined fields, so such a text
// must not reach keep().
bool plainSearch(const QString& search) {
    return !search.isEmpty() && !search.contains(QLatin1Char('\n'));
}

template <typename T> QList<T> pick(const QList<T>& all, const QList<int>& rows) {
    QList<T> out;
    out.reserve(rows.size());
    for (int row : rows)
        out.append(all.at(row));
    return out;
}

} // namespace

QList<int> DirectorySearchIndex::userRows(const QList<DirectoryUser>& all, const QString& search) {
    if (search.isEmpty())
        return allRows(all.size());
    if (!plainSearch(search))
        return rowsOf(all, OpenDirectoryView::filteredUsers(all, search));
    return keep(all, search, m_users, [](const DirectoryUser& u) {
        return u.shortName.toLower() + QLatin1Char('\n') + u.fullName.toLower() + QLatin1Char('\n') + u.email.toLower();
    });
}

QList<int> DirectorySearchIndex::groupRows(const QList<DirectoryGroup>& all, const QString& search) {
    if (search.isEmpty())
        return allRows(all.size());
    if (!plainSearch(search))
        return rowsOf(all, OpenDirectoryView::filteredGroups(all, search));
    return keep(all, search, m_groups, [](const DirectoryGroup& g) {
        return g.shortName.toLower() + QLatin1Char('\n') + g.fullName.toLower();
    });
}

QList<DirectoryUser> DirectorySearchIndex::users(const QList<DirectoryUser>& all, const QString& search) {
    return search.isEmpty() ? all : pick(all, userRows(all, search));
}

QList<DirectoryGroup> DirectorySearchIndex::groups(const QList<DirectoryGroup>& all, const QString& search) {
    return search.isEmpty() ? all : pick(all, groupRows(all, search));
}
