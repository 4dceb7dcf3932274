// The application's style over the desktop's own: text fields, check boxes, radio buttons and segments drawn with
// edges a user can see in either appearance, the selected segment filled with the accent, disabled buttons dimmed,
// one focus ring for every control that takes the keyboard, and tables and trees that Tab leaves.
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
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The ring drawn around a focused control, inside `rect`; `fill` is the control's own fill where the ring
    // borders it.
    static void drawFocusRing(QPainter* painter, const QRectF& rect, qreal radius, const QColor& fill = {});
    // The ring's colour: the accent, unless the control is filled with a colour the accent does not stand out from
    // by 3:1; then one that stands out from that fill and from the window behind it.
    static QColor focusRingColor(const QColor& fill = {});
    // What a control that paints itself carries in this property (a QColor) names its fill for the ring.
    static constexpr const char* ringFillProperty = "focusRingFill";
    // The contrast ratio of two opaque colours, 1 to 21.
    static double contrast(const QColor& a, const QColor& b);

private:
    // One choice of a segmented row, push or tool button alike: its fill, its label and its focus ring.
    template <typename Option>
    void drawSegmentButton(const Option& option, ControlElement labelElement, QPainter* painter,
                           const QWidget* widget) const;
};
