// Column lists that must not compile; each case is built by a test that expects the compiler's refusal.
#include "Views/Components/ColumnSpec.h"

namespace {

enum Column { first, second, third, numberOfColumns };

#if defined(MISSES_A_COLUMN)
constexpr auto kColumns = describeColumns<numberOfColumns>({
    {first, "test.first", ColumnFit::fixed(10)},
    {second, "test.second", ColumnFit::fixed(10)},
});
#elif defined(OUT_OF_ORDER)
constexpr auto kColumns = describeColumns<numberOfColumns>({
    {first, "test.first", ColumnFit::fixed(10)},
    {third, "test.third", ColumnFit::fixed(10)},
    {second, "test.second", ColumnFit::fixed(10)},
});
#elif defined(NO_TITLE_KEY)
constexpr auto kColumns = describeColumns<numberOfColumns>({
    {first, "test.first", ColumnFit::fixed(10)},
    {second, "", ColumnFit::fixed(10)},
    {third, "test.third", ColumnFit::fixed(10)},
});
#else
// The well-formed list, so a refusal above is the check's and not a broken build.
constexpr auto kColumns = describeColumns<numberOfColumns>({
    {first, "test.first", ColumnFit::fixed(10)},
    {second, "test.second", ColumnFit::fixed(10)},
    {third, "test.third", ColumnFit::fixed(10)},
});
static_assert(kColumns.size() == numberOfColumns);
#endif

} // namespace

int columnSpecMisuseAnchor() {
    return int(kColumns.size());
}
