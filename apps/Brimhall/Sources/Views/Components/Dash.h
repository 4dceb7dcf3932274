// The dash a table cell, a summary or an inspector row shows where there is no value.
#pragma once

#include <QString>

inline const QString kDash = QStringLiteral("—");
