// A table's columns described once: each column's title key, how it takes the table's width and how its cells
// align. The model answers its titles and its column count from the list, and the view fits the widths by it.
#pragma once

#include "Views/Components/ColumnFit.h"

#include <QVariant>

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>

class LanguageManager;
class QHeaderView;
class QTableView;

struct ColumnSpec {
    // `column` is the enum value the entry describes; describeColumns checks that the list follows the enum.
    template <typename Enum>
    requires std::is_enum_v<Enum>
    constexpr ColumnSpec(Enum column, const char* titleKey, ColumnFit::Column fit,
                         Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
        : position(int(column)), titleKey(titleKey), fit(fit), alignment(alignment) {}

    int position;
    const char* titleKey;
    ColumnFit::Column fit;
    Qt::Alignment alignment;
};

// The columns of a table whose enum ends in `Count`, one entry per enum value in its order. A list that misses a
// column or has one too many, names them out of order, or has an entry without a title key does not compile.
template <auto Count, std::size_t N>
requires std::is_enum_v<decltype(Count)>
consteval std::array<ColumnSpec, N> describeColumns(const ColumnSpec (&columns)[N]) {
    static_assert(N == std::size_t(Count), "a table's column list has one entry per column of its enum");
    for (std::size_t i = 0; i < N; ++i) {
        if (columns[i].position != int(i))
            throw "the column list names the columns out of the enum's order";
        if (columns[i].titleKey == nullptr || *columns[i].titleKey == '\0')
            throw "every column has a title key";
    }
    return std::to_array(columns);
}

namespace ColumnSpecs {

using List = std::span<const ColumnSpec>;

// A horizontal header's answer for `section`: its title in the interface language, its alignment.
QVariant headerData(List columns, const LanguageManager& lang, int section, int role);
// A cell's alignment in `column`.
QVariant alignment(List columns, int column);
// Fits the view's columns by their descriptions (see ColumnFit).
ColumnFit* attach(QTableView* view, List columns);
// For a table that keeps its own section widths: a column that does not stretch is fixed at its ideal width, the
// others start at theirs (none: the header's default).
void setSectionWidths(QHeaderView* header, List columns);

} // namespace ColumnSpecs
