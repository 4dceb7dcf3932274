/*
 * Paints one tinted symbol centred in a fixed square widget. The colour is held as a function and
 * called in each paint, while the setters only store a value and request a repaint.
 */
#include "Theme/SymbolImage.h"

#include "Theme/SymbolIcons.h"

#include <QPainter>

// Wraps the fixed colour in a function, so painting has a single path for both constructors.
SymbolImage::SymbolImage(QString symbol, int pixelSize, QColor color, QWidget* parent)
    : SymbolImage(std::move(symbol), pixelSize, std::function<QColor()>([color] { return color; }), parent) {}

SymbolImage::SymbolImage(QString symbol, int pixelSize, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_pixelSize(pixelSize), m_color(std::move(color)) {
    setFixedSize(pixelSize, pixelSize);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolImage::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolImage::setColor(QColor color) {
    m_color = [color] { return color; };
    update();
}

void SymbolImage::setColor(std::function<QColor()> color) {
    // There is no equality check as in setSymbol, since two std::function objects can't be
    // compared. The function must not be empty, because paintEvent calls it unconditionally.
    m_color = std::move(color);
    update();
}

void SymbolImage::paintEvent(QPaintEvent*) {
    const QPixmap pm = SymbolIcons::tinted(m_symbol, m_pixelSize, m_color(), devicePixelRatioF());
    if (pm.isNull())
        return;
    QPainter p(this);
    // The pixmap's size is in device pixels: 32 pixels at ratio 2 cover 16 logical ones, the unit
    // width() uses.
    const QSizeF logical = QSizeF(pm.size()) / pm.devicePixelRatio();
    p.drawPixmap(QPointF((width() - logical.width()) / 2.0, (height() - logical.height()) / 2.0), pm);
}
