/*
 * Makes labels and a column layout with preset looks, owned by the parent passed in, and empties a
 * layout before its list is rebuilt; placing the labels in a layout is left to the caller.
 */
#include "Views/Wizards/WizardPageParts.h"

#include "Theme/SystemColors.h"
#include "Theme/ThemedLabel.h"
#include "Views/SheetKit/SheetStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace WizardPageParts {

QLabel* secondaryText(const QString& text, TextStyles::Style style, QWidget* parent) {
    auto* label = new ThemedLabel(
        text, TextStyles::font(style), [] { return SystemColors::secondaryLabel(); }, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* headline(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(TextStyles::font(TextStyles::Style::headline));
    return label;
}

QLabel* refusalLabel(const QString& objectName, QWidget* parent) {
    // Starts without text, so showing a refusal takes both a text and a show().
    QLabel* label = SheetStyle::makeErrorText(QString(), false, parent);
    label->setObjectName(objectName);
    label->hide();
    return label;
}

QVBoxLayout* formColumn(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);
    return column;
}

void clearLayout(QVBoxLayout* layout) {
    // The items move down as the first is taken, so index 0 serves until takeAt returns null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deferred, so that a widget whose own signal led to the rebuild is not destroyed
            // while its handler still runs.
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace WizardPageParts
