/*
 * Paints one line of text cut to the widget's current width, while text() and the size hint keep
 * to the whole text.
 */
#include "Views/Components/ElidedLabel.h"

#include <QPainter>

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, std::function<QColor()> color, Qt::TextElideMode mode,
                         QWidget* parent)
    : QWidget(parent), m_text(text), m_color(std::move(color)), m_mode(mode) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text), fm.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    // Room for three ellipses, so a layout can squeeze the label far below its text's width.
    return {fm.horizontalAdvance(QStringLiteral("…")) * 3, fm.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Asked on each paint, so a changed colour shows at the next repaint; the function must not be
    // empty.
    p.setPen(m_color());
    const QFontMetrics fm(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(m_text, m_mode, width()));
}
