/*
 * Measures and paints a text button itself, leaving clicks and the pressed state to the base
 * class. Size and painting use the same font and the same shown form of the text, so the label
 * fits its padding; enter and leave events only flip a flag and ask for a repaint.
 */
#include "Views/Components/BorderedButton.h"

#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Views/Components/ControlText.h"

#include <QPainter>

BorderedButton::BorderedButton(const QString& text, const QFont& font, QMargins padding, QWidget* parent)
    : QAbstractButton(parent), m_padding(padding) {
    ControlText::set(this, text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BorderedButton::sizeHint() const {
    const QFontMetrics fm(font());
    // A label 40 wide with 8 of padding at each side gives a width of 56.
    return {fm.horizontalAdvance(ControlText::shown(text())) + m_padding.left() + m_padding.right(),
            fm.height() + m_padding.top() + m_padding.bottom()};
}

void BorderedButton::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BorderedButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BorderedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = SystemColors::controlBackground();
    // Pressed is tested first, since a button held down is usually hovered as well.
    if (isDown())
        fill = fill.darker(112);
    else if (m_hover)
        fill = fill.darker(104);
    Drawing::drawPanel(p, rect(), 6, fill, SystemColors::withOpacity(SystemColors::separator(), 1.6));
    p.setPen(isEnabled() ? SystemColors::label() : SystemColors::tertiaryLabel());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, ControlText::shown(text()));
}
