#include "FocusAudit.h"

#include "Theme/ThemeStyle.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QThread>

namespace FocusAudit {
namespace {

constexpr double kNonText = 3.0;
// A pixel counts as changed by the focus when it differs from the unfocused one by this much.
constexpr double kChanged = 1.5;
// How far inside and outside a control's edge its ring is looked for.
constexpr int kBand = 4;

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

// The item view `w` is or sits in, if any.
QAbstractItemView* itemViewOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            return view;
    return nullptr;
}

QRgb mostCommon(const QHash<QRgb, int>& counts) {
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    return best;
}

QImage grabArea(QWidget* window, const QRect& area) {
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32).scaled(area.size());
}

} // namespace

QString nameOf(const QWidget* w) {
    if (!w)
        return QStringLiteral("(nothing)");
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
           (w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName());
}

QList<QWidget*> tabRound(QWidget* window, bool backward, QStringList& problems,
                         const std::function<void(QWidget*)>& atStop) {
    QWidget* start = window->focusWidget();
    const QString key = QLatin1String(backward ? "Shift+Tab" : "Tab");
    QList<QWidget*> stops;
    QList<QAbstractItemView*> trapping;
    for (int i = 0; start && i < 400; ++i) {
        QWidget* from = window->focusWidget();
        QKeyEvent press(QEvent::KeyPress, backward ? Qt::Key_Backtab : Qt::Key_Tab,
                        backward ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(from, &press);
        QKeyEvent release(QEvent::KeyRelease, backward ? Qt::Key_Backtab : Qt::Key_Tab,
                          backward ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window, &release);
        QWidget* to = window->focusWidget();
        if (!to || !window->isAncestorOf(to) || !to->isVisible()) {
            problems << QStringLiteral("%1 from %2 leaves the window's visible controls").arg(key, nameOf(from));
            start->setFocus(Qt::OtherFocusReason);
            return {};
        }
        // Inside a table or tree the arrows move; Tab leaves it.
        if (QAbstractItemView* view = itemViewOf(from); view && view == itemViewOf(to) && !trapping.contains(view)) {
            trapping << view;
            problems << QStringLiteral("%1 stays inside %2").arg(key, nameOf(view));
        }
        stops << to;
        if (atStop)
            atStop(to);
        if (to == start)
            return stops;
    }
    problems << QStringLiteral("%1 never comes back to %2").arg(key, nameOf(start));
    if (start)
        start->setFocus(Qt::OtherFocusReason);
    return {};
}

QList<QWidget*> tabStops(QWidget* root) {
    QList<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() ||
            w->width() < 2 || w->height() < 2)
            continue;
        // Inside a table's viewport only its editors live, and they come and go with editing.
        if (QAbstractItemView* view = itemViewOf(w->parentWidget()); view && view != w)
            continue;
        out << w;
    }
    return out;
}

QStringList indicatorProblems(QWidget* window, QWidget* control) {
    QStringList out;
    const QString name = nameOf(control);
    const QRect rect(control->mapTo(window, QPoint(0, 0)), control->size());
    // What the panes it sits in let show of it.
    QRect shown = rect;
    for (QWidget* up = control->parentWidget(); up && up != window; up = up->parentWidget())
        shown &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    if (shown.isEmpty())
        return {name + QStringLiteral(": focused but out of view")};
    if (shown != rect)
        out << name + QStringLiteral(": focused but partly out of view");
    const QRect area = rect.adjusted(-kBand, -kBand, kBand, kBand).intersected(window->rect());

    const QImage focused = grabArea(window, area);
    control->clearFocus();
    settle();
    const QImage plain = grabArea(window, area);
    control->setFocus(Qt::TabFocusReason);
    settle();

    const QRect inner = rect.translated(-area.topLeft());
    QHash<QRgb, int> ring, fill, around;
    // Changed pixels near each side: top, bottom, left, right.
    int sides[4] = {0, 0, 0, 0};
    int changed = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QPoint at(x, y);
            const QRgb before = plain.pixel(at);
            const bool inside = inner.contains(at);
            const bool nearEdge = !inner.adjusted(kBand, kBand, -kBand, -kBand).contains(at) &&
                                  inner.adjusted(-kBand, -kBand, kBand, kBand).contains(at);
            if (inside && !nearEdge)
                ++fill[before];
            if (!inside)
                ++around[before];
            const QRgb after = focused.pixel(at);
            if (!nearEdge || ThemeStyle::contrast(QColor(before), QColor(after)) < kChanged)
                continue;
            ++changed;
            ++ring[after];
            const bool midX = x > inner.left() + inner.width() / 4 && x < inner.right() - inner.width() / 4;
            const bool midY = y > inner.top() + inner.height() / 4 && y < inner.bottom() - inner.height() / 4;
            if (midX && qAbs(y - inner.top()) <= kBand)
                ++sides[0];
            if (midX && qAbs(y - inner.bottom()) <= kBand)
                ++sides[1];
            if (midY && qAbs(x - inner.left()) <= kBand)
                ++sides[2];
            if (midY && qAbs(x - inner.right()) <= kBand)
                ++sides[3];
        }
    }
    if (changed < (rect.width() + rect.height()) / 2) {
        out << name + QStringLiteral(": no focus indicator to be seen");
        return out;
    }
    const char* sideNames[4] = {"top", "bottom", "left", "right"};
    for (int s = 0; s < 4; ++s)
        if (sides[s] == 0)
            out << name + QStringLiteral(": focus indicator cut off at the %1").arg(QLatin1String(sideNames[s]));
    const QColor ringColour(mostCommon(ring));
    const auto check = [&](const QHash<QRgb, int>& counts, const char* what) {
        if (counts.isEmpty())
            return;
        const QColor against(mostCommon(counts));
        const double ratio = ThemeStyle::contrast(ringColour, against);
        if (ratio < kNonText)
            out << name +
                       QStringLiteral(": focus indicator %1 against its %2 %3 is %4:1, below 3:1")
                           .arg(ringColour.name(), QLatin1String(what), against.name(), QString::number(ratio, 'f', 2));
    };
    check(fill, "fill");
    check(around, "surroundings");
    return out;
}

} // namespace FocusAudit
