/*
 * Paints the card and the status dot, and builds the small label and layout pieces placed on them.
 * Each colour is read from the theme when a widget paints or a style string is made, so a style
 * sheet set earlier keeps the colour it was given.
 */
#include "Views/DNS/DNSCardParts.h"

#include "Theme/Appearance.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace DNSCardParts {

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side, so the 1 pixel pen centred on the outline stays inside
    // the widget instead of being cut off at its edge.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor border = Appearance::isDark() ? QColor(255, 255, 255, 26)
                                               : SystemColors::withOpacity(SystemColors::separator(), 0.45);
    p.setPen(QPen(border, 1));
    p.setBrush(SystemColors::controlBackground());
    p.drawRoundedRect(shape, 12, 12);
}

void Dot::setColor(const QColor& color) {
    m_color = color;
    update();
}

void Dot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(rect());
}

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

QVBoxLayout* cardColumn(QWidget* card, int spacing) {
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return column;
}

QLabel* headline(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(TextStyles::font(TextStyles::Style::headline));
    return label;
}

QString secondaryStyle() {
    // HexArgb keeps the colour's alpha, which the plain name would drop.
    return QStringLiteral("color: %1;").arg(SystemColors::secondaryLabel().name(QColor::HexArgb));
}

// Restyles the label it is given and moves both label and control into the new box, which then
// owns them.
QWidget* labeledField(QWidget* parent, QLabel* label, QWidget* control) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    label->setFont(TextStyles::font(TextStyles::Style::caption, QFont::Medium));
    label->setStyleSheet(secondaryStyle());
    column->addWidget(label);
    column->addWidget(control);
    return box;
}

} // namespace DNSCardParts
