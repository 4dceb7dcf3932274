// Looks over an open sheet as a keyboard user and a user of either appearance meets it: a control inside it holds
// the focus, and its text-field edges, check boxes and selected segments stand out from what surrounds them by
// 3:1 or more, measured on the rendered pixels.
#pragma once

#include <QColor>
#include <QHash>
#include <QStringList>

class QWidget;

namespace SheetAudit {

// WCAG contrast ratio of two opaque colours (1 to 21).
double contrast(const QColor& a, const QColor& b);
// The colour counted most often.
QRgb mostCommon(const QHash<QRgb, int>& counts);

// One line per problem; empty when the sheet passes. A control holds the focus, a field that opens filled has its
// text selected, a prefilled account hands the focus to its empty password, and the window offers no minimise or
// maximise.
QStringList focusProblems(QWidget* dialog);
// Goes round the sheet with Tab and then with Shift+Tab from the control that has the focus: every stop is a
// visible control of the sheet with a focus ring that can be seen, both rounds come back to the start, the second
// is the first reversed, and Tab goes from the confirming button to the top of the form.
QStringList tabProblems(QWidget* dialog);
QStringList contrastProblems(QWidget* dialog);

} // namespace SheetAudit
