/*
 * Builds the buttons and small texts that sheets put into their forms, each handed back as a new
 * widget that the given parent owns, so a caller that passes no parent has to delete it or place
 * it in a layout.
 */
#include "Views/SheetKit/SheetStyle.h"

#include "Runner/TextRules.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Components/ControlText.h"

#include <QPushButton>

using TextStyles::Style;

namespace SheetStyle {

// The three values are shares of full intensity: 0.231 of 255 is about 59 and 0.188 about 48.
QColor systemRed() {
    return QColor::fromRgbF(1.0f, 0.231f, 0.188f);
}

QPushButton* makePushButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(ControlText::literal(text), parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

QLabel* makeCaption(const QString& text, QWidget* parent) {
    auto* label = new ThemedLabel(
        text, TextStyles::font(Style::caption), [] { return SystemColors::secondaryLabel(); }, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* makeErrorText(const QString& text, bool selectable, QWidget* parent) {
    auto* label = new ThemedLabel(
        text, TextStyles::font(Style::caption), [] { return systemRed(); }, parent);
    label->setWordWrap(true);
    // Setting the flags replaces QLabel's own ones, so an error text that is not selectable keeps
    // the label's defaults.
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace SheetStyle
