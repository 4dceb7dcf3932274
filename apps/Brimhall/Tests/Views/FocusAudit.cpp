#include "FocusAudit.h"

#include "SheetAudit.h"

#include "Theme/ThemeStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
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

QStringList linkProblems(QWidget* root) {
    QStringList problems;
    if (!root)
        return problems;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (rich && label->text().contains(QLatin1String("<a "), Qt::CaseInsensitive) &&
                (label->textInteractionFlags() & Qt::LinksAccessibleByMouse) &&
                !(label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard))
                problems << QStringLiteral("a link the mouse follows and the keyboard cannot: ") + nameOf(label);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w);
                   button && button->objectName().endsWith(QLatin1String("Details")) &&
                   !(button->focusPolicy() & Qt::TabFocus)) {
            problems << QStringLiteral("a Details link Tab does not reach: ") + nameOf(button);
        }
    }
    return problems;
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
    // What the panes it sits in let show of it. One larger than its pane shows in part, and its ring where it shows.
    QRect clip = window->rect();
    for (QWidget* up = control->parentWidget(); up && up != window; up = up->parentWidget())
        clip &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    const QRect shown = rect & clip;
    if (shown.isEmpty())
        return {name + QStringLiteral(": focused but out of view")};
    const bool fits = rect.width() <= clip.width() && rect.height() <= clip.height();
    if (shown != rect && fits)
        out << name + QStringLiteral(": focused but partly out of view");
    const bool cut[4] = {rect.top() < shown.top(), rect.bottom() > shown.bottom(), rect.left() < shown.left(),
                         rect.right() > shown.right()};
    const QRect area = rect.adjusted(-kBand, -kBand, kBand, kBand).intersected(window->rect());

    const QImage focused = grabArea(window, area);
    control->clearFocus();
    settle();
    const QImage plain = grabArea(window, area);
    control->setFocus(Qt::TabFocusReason);
    settle();

    const QRect inner = rect.translated(-area.topLeft());
    QHash<QRgb, int> ring, fill, around;
    QList<QPoint> marks;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QPoint at(x, y);
            const QRgb before = plain.pixel(at);
            if (!inner.contains(at))
                ++around[before];
            const QRgb after = focused.pixel(at);
            if (ThemeStyle::contrast(QColor(before), QColor(after)) < kChanged)
                continue;
            marks << at;
        }
    }
    // About the outline of a small box: less is a flicker, not a ring.
    if (marks.size() < 40) {
        out << name + QStringLiteral(": no focus indicator to be seen");
        return out;
    }
    // A whole ring shows along the middle of each side of the box it spans; one cut off by what it sits in shows
    // only the ends of the sides that run into the cut.
    QRect box = QRect(marks.first(), QSize(1, 1));
    for (const QPoint& at : std::as_const(marks))
        box |= QRect(at, QSize(1, 1));
    // The ring's colour is read on its band; a selected text or a caret inside is no part of it.
    for (const QPoint& at : std::as_const(marks))
        if (!box.adjusted(3, 3, -3, -3).contains(at))
            ++ring[focused.pixel(at)];
    const QColor ringColour(SheetAudit::mostCommon(ring));
    // The control's fill as it shows while focused, next to the ring on its inner side (a selected text further in
    // lies on the fill, not beside the ring).
    const QRect within = box.adjusted(3, 3, -3, -3) & inner;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (!box.adjusted(5, 5, -5, -5).contains(x, y) &&
                ThemeStyle::contrast(QColor(focused.pixel(x, y)), ringColour) >= 1.3)
                ++fill[focused.pixel(x, y)];
    // Along the middle of each side, the ring's colour shows (where the control's own edge already had it, as a
    // chosen row's bar, it need not have changed).
    int sides[4] = {0, 0, 0, 0};
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (box.adjusted(3, 3, -3, -3).contains(x, y) ||
                ThemeStyle::contrast(QColor(focused.pixel(x, y)), ringColour) > 1.3)
                continue;
            const bool midX = x > box.left() + box.width() / 4 && x < box.right() - box.width() / 4;
            const bool midY = y > box.top() + box.height() / 4 && y < box.bottom() - box.height() / 4;
            sides[0] += midX && y - box.top() < 3;
            sides[1] += midX && box.bottom() - y < 3;
            sides[2] += midY && x - box.left() < 3;
            sides[3] += midY && box.right() - x < 3;
        }
    }
    const char* sideNames[4] = {"top", "bottom", "left", "right"};
    for (int s = 0; s < 4; ++s)
        if (sides[s] == 0 && !cut[s])
            out << name + QStringLiteral(": focus indicator cut off at the %1").arg(QLatin1String(sideNames[s]));
    const auto check = [&](const QHash<QRgb, int>& counts, const char* what) {
        if (counts.isEmpty())
            return;
        const QColor against(SheetAudit::mostCommon(counts));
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
