// The application's palette: status colours, capacity colours and the accent.
#pragma once

#include <QColor>

namespace XsanTheme {

QColor statusOnline();
QColor statusWarning();
QColor statusOffline();
// The tertiary label colour of the current appearance.
QColor statusIdle();
QColor capacityUsed();
QColor capacitySoft();
QColor accent();

} // namespace XsanTheme
