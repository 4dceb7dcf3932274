// Looks at a window as a keyboard user meets it: where Tab and Shift+Tab go from the focused control, which controls
// they never reach, whether they get stuck inside a table, and whether the focused control shows a ring that stands
// out by 3:1 from its own fill and from what lies around it, on all four sides.
#pragma once

#include <QList>
#include <QStringList>

#include <functional>

class QWidget;

namespace FocusAudit {

// "ClassName objectName" of a control, for problem lines.
QString nameOf(const QWidget* w);

// Presses Tab (Shift+Tab when `backward`) in `window` from its focused control until the focus comes back to it; the
// stops in order, that control last. A press that leaves the window's visible controls, or a round that does not
// come back, adds a line to `problems` and gives an empty list. A press that leaves the focus inside the same table
// or tree adds a line too. `atStop` sees each stop as the focus arrives there.
QList<QWidget*> tabRound(QWidget* window, bool backward, QStringList& problems,
                         const std::function<void(QWidget*)>& atStop = {});

// The controls of `root` that Tab should reach: shown, enabled, taking Tab focus, not standing in for another.
QList<QWidget*> tabStops(QWidget* root);

// Every link shown in `root` that a click follows: a link inside a label must open from the keyboard too, and a link
// drawn as its own control (a "Details" link) must be a stop of the Tab chain. One line per link that is not.
QStringList linkProblems(QWidget* root);

// Compares `control`, which Tab has just focused, with the control unfocused: the change must be a ring whose colour
// holds 3:1 against the control's fill and its surroundings, seen on each of its four sides, on a control in view.
// Leaves the focus on it.
QStringList indicatorProblems(QWidget* window, QWidget* control);

} // namespace FocusAudit
