// Reference data for the string-table tests, kept apart from the tables they check.
#pragma once

#include <span>

struct FixedRow {
    const char* key;
    const char* en;
    const char* zh;
};

// Rows whose English and Chinese texts are fixed.
std::span<const FixedRow> fixedRows();

// The help topics by the name their keys are built from ("help.topic.<name>.title" and ".body").
std::span<const char* const> helpTopics();
