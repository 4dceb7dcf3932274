/*
 * Turns each language's row list into a hash table, so a lookup need not scan the rows.
 */
#include "Localization/L10nTable.h"

namespace {

// insert() replaces an earlier entry, so a key listed twice keeps the text of its later row.
QHash<QString, QString> buildTable(std::span<const L10nRow> rows) {
    QHash<QString, QString> table;
    table.reserve(qsizetype(rows.size()));
    for (const L10nRow& row : rows)
        table.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.text));
    return table;
}

} // namespace

namespace L10nTable {

// Function-local statics give the one-time, thread-safe initialisation.
const QHash<QString, QString>& en() {
    static const QHash<QString, QString> table = buildTable(enRows());
    return table;
}

const QHash<QString, QString>& zh() {
    static const QHash<QString, QString> table = buildTable(zhRows());
    return table;
}

} // namespace L10nTable
