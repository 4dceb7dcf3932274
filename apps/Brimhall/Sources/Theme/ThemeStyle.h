// The application's style over the desktop's own: text fields, check boxes, radio buttons and segments drawn with
// edges a user can see in either appearance, the selected segment filled with the accent, disabled buttons dimmed,
// and one focus ring for every control that takes the keyboard.
#pragma once

#include <QProxyStyle>

class ThemeStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ThemeStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The ring drawn around a focused control, inside `rect`.
    static void drawFocusRing(QPainter* painter, const QRectF& rect, qreal radius);

private:
    // One choice of a segmented row, push or tool button alike: its fill, its label and its focus ring.
    template <typename Option>
    void drawSegmentButton(const Option& option, ControlElement labelElement, QPainter* painter,
                           const QWidget* widget) const;
};
