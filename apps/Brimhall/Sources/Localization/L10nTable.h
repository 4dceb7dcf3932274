// The application's two fixed string tables (English and Simplified Chinese), compiled into the program.
#pragma once

#include <QHash>
#include <QString>

#include <span>

struct L10nRow {
    const char* key;
    const char* text; // UTF-8
};

namespace L10nTable {

// The rows in table order; both lists hold the same keys in the same order.
std::span<const L10nRow> enRows();
std::span<const L10nRow> zhRows();

// Key -> text, built once on first use (thread-safe) and read-only afterwards.
const QHash<QString, QString>& en();
const QHash<QString, QString>& zh();

} // namespace L10nTable
