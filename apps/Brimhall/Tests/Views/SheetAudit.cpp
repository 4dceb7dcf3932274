#include "SheetAudit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtMath>

#include <algorithm>

namespace SheetAudit {
namespace {

constexpr double kNonText = 3.0;

double luminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : qPow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QString nameOf(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
           (w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName());
}

QColor pixel(const QImage& image, QPoint at) {
    at.setX(qBound(0, at.x(), image.width() - 1));
    at.setY(qBound(0, at.y(), image.height() - 1));
    return image.pixelColor(at);
}

// The strongest contrast between the pixel just outside a left edge and the first three pixels on it.
double edgeContrast(const QImage& image, QPoint edge) {
    const QColor outside = pixel(image, edge - QPoint(3, 0));
    double best = 1.0;
    for (int dx = 0; dx < 3; ++dx)
        best = qMax(best, contrast(outside, pixel(image, edge + QPoint(dx, 0))));
    return best;
}

bool shown(const QWidget* w, const QWidget* dialog) {
    return w->isVisibleTo(dialog) && w->width() > 4 && w->height() > 4;
}

} // namespace

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QStringList focusProblems(QWidget* dialog) {
    QWidget* focus = dialog->focusWidget();
    if (!focus || !dialog->isAncestorOf(focus) || !focus->isVisible())
        return {QStringLiteral("no control has the focus when the sheet opens")};
    return {};
}

namespace {

// The stops of one round from the focused control, that control last; empty when the round does not come back.
QList<QWidget*> tabRound(QWidget* dialog, bool backward, QStringList& problems) {
    QWidget* start = dialog->focusWidget();
    QList<QWidget*> stops;
    for (int i = 0; i < 200; ++i) {
        QWidget* from = dialog->focusWidget();
        QKeyEvent press(QEvent::KeyPress, backward ? Qt::Key_Backtab : Qt::Key_Tab,
                        backward ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(from, &press);
        // The window's own focus: the walk's sheet need not be the active window.
        QWidget* to = dialog->focusWidget();
        if (!to || !dialog->isAncestorOf(to) || !to->isVisible()) {
            problems << QStringLiteral("%1 from %2 leaves the sheet's visible controls")
                            .arg(QLatin1String(backward ? "Shift+Tab" : "Tab"), nameOf(from));
            start->setFocus(Qt::OtherFocusReason);
            return {};
        }
        stops << to;
        if (to == start)
            return stops;
    }
    problems << QStringLiteral("%1 never comes back to %2")
                    .arg(QLatin1String(backward ? "Shift+Tab" : "Tab"), nameOf(start));
    start->setFocus(Qt::OtherFocusReason);
    return {};
}

} // namespace

QStringList tabProblems(QWidget* dialog) {
    QStringList out;
    if (!dialog->focusWidget())
        return out;
    const QList<QWidget*> forward = tabRound(dialog, false, out);
    if (forward.isEmpty())
        return out;
    const QList<QWidget*> backward = tabRound(dialog, true, out);
    if (backward.isEmpty())
        return out;
    QList<QWidget*> reversed(backward.rbegin() + 1, backward.rend());
    reversed << backward.last();
    if (reversed != forward)
        out << QStringLiteral("Shift+Tab does not retrace Tab");
    // From the confirming button, Tab goes round to the top of the form.
    const auto above = [dialog](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(dialog, QPoint(0, 0));
        const QPoint pb = b->mapTo(dialog, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    };
    QWidget* first = *std::min_element(forward.begin(), forward.end(), above);
    for (qsizetype i = 0; i < forward.size(); ++i) {
        auto* button = qobject_cast<QPushButton*>(forward.at(i));
        QWidget* next = forward.at((i + 1) % forward.size());
        if (button && button->isDefault() && next != first)
            out << QStringLiteral("Tab goes from the confirming button %1 to %2, not to the top of the form, %3")
                       .arg(nameOf(button), nameOf(next), nameOf(first));
    }
    return out;
}

QStringList contrastProblems(QWidget* dialog) {
    QStringList out;
    const QImage image = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto report = [&](const QWidget* w, const char* what, double ratio) {
        if (ratio < kNonText)
            out << QStringLiteral("%1: %2 contrast %3:1, below 3:1")
                       .arg(nameOf(w), QLatin1String(what), QString::number(ratio, 'f', 2));
    };
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
        // Fields inside a combo box or spin box draw no frame of their own.
        if (!shown(field, dialog) || !field->hasFrame() || qobject_cast<QComboBox*>(field->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
            continue;
        const QPoint edge = field->mapTo(dialog, QPoint(0, field->height() / 2));
        report(field, "field border", edgeContrast(image, edge));
    }
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        if (!shown(box, dialog))
            continue;
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QPoint edge = box->mapTo(dialog, QPoint(indicator.left(), indicator.center().y()));
        report(box, "check box", edgeContrast(image, edge));
    }
    // A segmented row: checkable buttons side by side, one of them chosen.
    QList<QWidget*> parents;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isCheckable() && shown(b, dialog) && !qobject_cast<QCheckBox*>(b) &&
            !parents.contains(b->parentWidget()))
            parents << b->parentWidget();
    for (QWidget* parent : parents) {
        QAbstractButton* chosen = nullptr;
        QAbstractButton* other = nullptr;
        for (QAbstractButton* b : parent->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            if (!b->isCheckable() || !shown(b, dialog) || qobject_cast<QCheckBox*>(b))
                continue;
            (b->isChecked() ? chosen : other) = b;
        }
        if (!chosen || !other)
            continue;
        const QPoint inside(6, chosen->height() / 2);
        report(chosen, "selected segment",
               contrast(pixel(image, chosen->mapTo(dialog, inside)), pixel(image, other->mapTo(dialog, inside))));
    }
    return out;
}

} // namespace SheetAudit
