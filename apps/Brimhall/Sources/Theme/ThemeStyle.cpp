#include "Theme/ThemeStyle.h"

#include "Theme/Appearance.h"
#include "Theme/SystemColors.h"
#include "Theme/XsanTheme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QToolButton>
#include <QtMath>

namespace {

constexpr qreal kFieldRadius = 4;
// The ring's 2-pixel pen drawn one pixel in, and a pixel of air inside it.
constexpr int kRingBand = 4;
constexpr int kButtonTitleInset = 12;
constexpr qreal kSegmentRadius = 5;

// A checkable button that is not a tool bar item: one choice of a segmented row.
bool isSegment(const QStyleOption* option, const QWidget* widget) {
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button || !button->isCheckable())
        return false;
    if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option))
        return !(tool->state & QStyle::State_AutoRaise);
    return true;
}

void drawSegment(QPainter* p, const QRect& rect, bool selected, bool enabled) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        p->setOpacity(0.5);
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, kSegmentRadius, kSegmentRadius);
    if (selected) {
        p->fillPath(path, XsanTheme::accentFill());
    } else {
        p->fillPath(path, SystemColors::textBackground());
        p->setPen(QPen(SystemColors::controlBorder(), 1));
        p->drawPath(path);
    }
    p->restore();
}

bool focused(const QStyleOption* option) {
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_Enabled);
}

// A box or circle of an unchecked control: the field fill inside a border that holds 3:1. While the control has the
// keyboard, a ring takes the place of the border.
void drawIndicator(QPainter* p, const QRect& rect, bool round, bool on, bool partial, bool enabled, bool focus) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        p->setOpacity(0.45);
    // Whole pixels, so the one-pixel edge is drawn crisp rather than spread over two half-tone pixels.
    const int whole = qMin(rect.width(), rect.height());
    const QRectF box(rect.x() + (rect.width() - whole) / 2, rect.y() + (rect.height() - whole) / 2, whole, whole);
    const qreal side = whole;
    QPainterPath path;
    if (round)
        path.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    else
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // The dark appearance's light blue leaves no ring colour 3:1 from both it and the dark window: a focused box
    // takes the deeper blue, which a white ring stands out from.
    const QColor boxFill = focus && Appearance::isDark() ? XsanTheme::accentFill() : XsanTheme::accentMark();
    if (on || partial) {
        p->fillPath(path, boxFill);
        // White on the light appearance's dark blue, the field fill on the dark appearance's light blue.
        const QColor mark = qGray(boxFill.rgb()) > 140 ? SystemColors::textBackground() : Qt::white;
        p->setPen(QPen(mark, side / 7.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(mark);
        if (round) {
            p->setPen(Qt::NoPen);
            p->drawEllipse(box.center(), side * 0.2, side * 0.2);
        } else if (partial) {
            p->drawLine(QPointF(box.left() + side * 0.28, box.center().y()),
                        QPointF(box.right() - side * 0.28, box.center().y()));
        } else {
            p->setBrush(Qt::NoBrush);
            QPainterPath check;
            check.moveTo(box.left() + side * 0.25, box.top() + side * 0.52);
            check.lineTo(box.left() + side * 0.43, box.top() + side * 0.70);
            check.lineTo(box.left() + side * 0.76, box.top() + side * 0.30);
            p->drawPath(check);
        }
    } else {
        p->fillPath(path, SystemColors::textBackground());
        p->setPen(QPen(SystemColors::controlBorder(), 1));
        p->drawPath(path);
    }
    if (focus) {
        QPainterPath ring;
        if (round)
            ring.addEllipse(box.adjusted(1, 1, -1, -1));
        else
            ring.addRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(ThemeStyle::focusRingColor(on || partial ? boxFill : SystemColors::textBackground()), 2));
        p->drawPath(ring);
    }
    p->restore();
}

} // namespace

ThemeStyle::ThemeStyle(QStyle* base) : QProxyStyle(base) {}

void ThemeStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // A scroll area is a frame, not a control: Tab passes through it to what it holds instead of stopping on an
    // outline nobody sees.
    if (qobject_cast<QScrollArea*>(widget))
        widget->setFocusPolicy(Qt::NoFocus);
    // Every table, tree and list is one stop of the Tab chain: the arrows move inside it, Tab and Shift+Tab leave.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        view->setTabKeyNavigation(false);
}

double ThemeStyle::contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : qPow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor ThemeStyle::focusRingColor(const QColor& fill) {
    // In the dark appearance a paler blue than the accent's mark, which holds 3:1 on the mid-grey of a button too.
    const QColor accent = Appearance::isDark() ? QColor::fromRgbF(0.55f, 0.78f, 1.0f) : XsanTheme::accentMark();
    if (!fill.isValid() || fill.alpha() == 0 || contrast(accent, fill) >= 3)
        return accent;
    // On an accent fill: deep navy over the light window, white over the dark one; both hold 3:1 against the fill
    // and the window alike.
    return Appearance::isDark() ? QColor(Qt::white) : QColor(8, 28, 66);
}

void ThemeStyle::drawFocusRing(QPainter* painter, const QRectF& rect, qreal radius, const QColor& fill) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(focusRingColor(fill), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter->restore();
}

QRect ThemeStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    QRect rect = QProxyStyle::subElementRect(element, option, widget);
    if (element != SE_LineEditContents || !option)
        return rect;
    // A field's text, and a selection scrolled to its edge, stay clear of the band the focus ring takes, so the
    // ring never borders the selection's own blue.
    const QRect clear = option->rect.adjusted(kRingBand, 0, -kRingBand, 0);
    return QRect(QPoint(qMax(rect.left(), clear.left()), rect.top()),
                 QPoint(qMin(rect.right(), clear.right()), rect.bottom()));
}

QSize ThemeStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                   const QWidget* widget) const {
    const QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    if (type != CT_PushButton)
        return size;
    // A button's title keeps clear air to its edge; Chinese glyphs fill their whole square and would touch it.
    return size.expandedTo(QSize(contents.width() + 2 * kButtonTitleInset, 0));
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    switch (element) {
    case PE_FrameLineEdit: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QPen(SystemColors::controlBorder(), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(r, kFieldRadius, kFieldRadius);
        painter->restore();
        // A selected text may run up to the ring's band: the ring then holds against the selection's colour too.
        const auto* edit = qobject_cast<const QLineEdit*>(widget);
        const QColor against = edit && edit->hasSelectedText() ? option->palette.color(QPalette::Highlight) : QColor();
        if ((option->state & State_HasFocus) && (option->state & State_Enabled))
            drawFocusRing(painter, option->rect, kFieldRadius, against);
        return;
    }
    case PE_IndicatorCheckBox:
        drawIndicator(painter, option->rect, false, option->state & State_On, option->state & State_NoChange,
                      option->state & State_Enabled, focused(option));
        return;
    case PE_IndicatorRadioButton:
        drawIndicator(painter, option->rect, true, option->state & State_On, false, option->state & State_Enabled,
                      focused(option));
        return;
    case PE_FrameFocusRect:
        // Push and tool buttons carry their ring on their edge (drawn with the button), check boxes and radio
        // buttons on their box, which a label need not have; a second one around the label would only crowd it.
        if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget) ||
            qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
            return;
        drawFocusRing(painter, option->rect, 4);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    // A menu's separator as a hairline of the separator colour, which shows in the dark appearance too (the base
    // style draws it a shade darker than the menu, lost on a dark one).
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        element == CE_MenuItem && item && item->menuItemType == QStyleOptionMenuItem::Separator) {
        QStyleOptionMenuItem blank = *item;
        blank.menuItemType = QStyleOptionMenuItem::EmptyArea;
        QProxyStyle::drawControl(element, &blank, painter, widget);
        const QRect r = item->rect;
        painter->fillRect(QRect(r.left() + 6, r.center().y(), qMax(0, r.width() - 12), 1), SystemColors::separator());
        return;
    }
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    if (isSegment(option, widget)) {
        drawSegmentButton(*button, CE_PushButtonLabel, painter, widget);
        return;
    }
    const bool enabled = button->state & State_Enabled;
    painter->save();
    // Dimmed as a whole, so a disabled button does not read as one that can be pressed.
    if (!enabled)
        painter->setOpacity(0.5);
    QProxyStyle::drawControl(element, option, painter, widget);
    painter->restore();
    if ((button->state & State_HasFocus) && enabled)
        drawFocusRing(painter, button->rect, kSegmentRadius, button->palette.button().color());
}

template <typename Option>
void ThemeStyle::drawSegmentButton(const Option& option, ControlElement labelElement, QPainter* painter,
                                   const QWidget* widget) const {
    const bool selected = option.state & State_On;
    const bool enabled = option.state & State_Enabled;
    drawSegment(painter, option.rect, selected, enabled);
    Option label = option;
    label.state &= ~(State_On | State_Sunken);
    if (selected)
        label.palette.setColor(QPalette::ButtonText, Qt::white);
    proxy()->drawControl(labelElement, &label, painter, widget);
    if ((option.state & State_HasFocus) && enabled)
        drawFocusRing(painter, option.rect, kSegmentRadius,
                      selected ? XsanTheme::accentFill() : SystemColors::textBackground());
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const {
    if (control == CC_ComboBox) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (focused(option))
            drawFocusRing(painter, option->rect, kSegmentRadius, option->palette.button().color());
        return;
    }
    const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (control != CC_ToolButton || !tool || !isSegment(option, widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    drawSegmentButton(*tool, CE_ToolButtonLabel, painter, widget);
}
