// Small parts the wizards' pages share: their captions and headings, refusal lines and rebuilt lists.
#pragma once

#include "Theme/TextStyles.h"

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace WizardPageParts {

// Wrapped text in the secondary label colour.
QLabel* secondaryText(const QString& text, TextStyles::Style style, QWidget* parent);
QLabel* headline(const QString& text, QWidget* parent);
// A caption in red under a field, hidden until a value is refused.
QLabel* refusalLabel(const QString& objectName, QWidget* parent);
// A page's grouped form: sections stacked with the standard margin.
QVBoxLayout* formColumn(QWidget* page);
// Takes every item out of a list that is built afresh; its widgets go at once from sight, later from memory.
void clearLayout(QVBoxLayout* layout);

} // namespace WizardPageParts
