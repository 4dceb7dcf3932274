// Reference data for the string-table tests, kept apart from the tables they check.
#pragma once

#include <span>

struct FixedRow {
    const char* key;
    const char* en;
    const char* zh;
};

// All keys of both tables, in table order.
std::span<const char* const> expectedKeys();

// Rows whose English and Chinese texts are fixed.
std::span<const FixedRow> fixedRows();
