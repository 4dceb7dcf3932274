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
// The accent as a fill under white text (buttons, selected segments and rows): dark enough for 4.5:1.
QColor accentFill();
// Focus rings and checked boxes: the accent at 3:1 or more against the window and the form cards.
QColor accentMark();

} // namespace XsanTheme
