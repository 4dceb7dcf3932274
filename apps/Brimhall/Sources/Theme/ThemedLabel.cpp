/*
 * Keeps the text colour as a function and calls it again on each application palette change, so
 * the label follows the appearance; a new function takes effect at once.
 */
#include "Theme/ThemedLabel.h"

#include "Theme/SystemColors.h"

#include <QEvent>

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, std::function<QColor()> color, QWidget* parent)
    : QLabel(text, parent), m_color(std::move(color)) {
    setFont(font);
    applyColor();
}

void ThemedLabel::setColor(std::function<QColor()> color) {
    m_color = std::move(color);
    applyColor();
}

bool ThemedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyColor();
    return QLabel::event(event);
}

void ThemedLabel::applyColor() {
    // An empty function leaves the present text colour untouched.
    if (!m_color)
        return;
    SystemColors::setTextColor(this, m_color());
}
