/*
 * Audits a dialog that is already on screen, partly through its live widgets and partly through
 * one rendered picture of it, and collects what it finds as text. The focus check reads the focus
 * as it stands at the call, so it belongs before anything that moves it. The Tab check walks the
 * stops in both directions through FocusAudit and compares the two lists. The contrast check maps
 * widget positions onto the picture and compares the colours sampled there.
 */
#include "SheetAudit.h"

#include "FocusAudit.h"
#include "Theme/ThemeStyle.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionButton>
#include <QtMath>

#include <algorithm>

namespace SheetAudit {

using FocusAudit::nameOf;

namespace {

// The WCAG minimum for parts that are not text. The test against it is strict: exactly 3.0 passes,
// while 2.996 is reported although it prints as 3.00.
constexpr double kNonText = 3.0;

// Clamps the position into the image, so a sample that falls off the side reads the nearest edge
// pixel: x = -2 reads column 0.
QColor pixel(const QImage& image, QPoint at) {
    at.setX(qBound(0, at.x(), image.width() - 1));
    at.setY(qBound(0, at.y(), image.height() - 1));
    return image.pixelColor(at);
}

// The strongest contrast between the pixel just outside a left edge and the first three pixels on it.
double edgeContrast(const QImage& image, QPoint edge) {
    // For an edge at x = 20 this reads x = 17, and the loop then reads 20, 21 and 22. Taking the
    // best of the three lets a border count even if it is drawn a pixel or two inside the widget.
    const QColor outside = pixel(image, edge - QPoint(3, 0));
    double best = 1.0;
    for (int dx = 0; dx < 3; ++dx)
        best = qMax(best, contrast(outside, pixel(image, edge + QPoint(dx, 0))));
    return best;
}

// Visibility is judged relative to the dialog, so a control on a hidden page is left out. A side
// of 4 pixels is too small to sample; 5 is enough.
bool shown(const QWidget* w, const QWidget* dialog) {
    return w->isVisibleTo(dialog) && w->width() > 4 && w->height() > 4;
}

} // namespace

double contrast(const QColor& a, const QColor& b) {
    return ThemeStyle::contrast(a, b);
}

// An empty hash gives 0, which is transparent black. On a tie the colour met first stays, and
// QHash promises no order, so either may win.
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

QStringList focusProblems(QWidget* dialog) {
    QWidget* focus = dialog->focusWidget();
    if (!focus || !dialog->isAncestorOf(focus) || !focus->isVisible())
        return {QStringLiteral("no control has the focus when the sheet opens")};
    QStringList out;
    const auto* field = qobject_cast<QLineEdit*>(focus);
    // Typing into a field that opens filled replaces its text.
    if (field && !field->text().isEmpty() && field->selectedText() != field->text())
        out << QStringLiteral("%1 opens with its text \"%2\" unselected").arg(nameOf(field), field->text());
    // A prefilled account leaves its password, the next field, to type.
    if (field && !field->text().isEmpty()) {
        // The focus chain is a ring that also holds hidden widgets and ones Tab skips, hence the
        // loop. Coming back to the field ends it, and the field then fails the empty-text test
        // below, so nothing is reported.
        QWidget* next = field->nextInFocusChain();
        while (next && next != field && (!next->isVisible() || !(next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        if (auto* password = qobject_cast<QLineEdit*>(next);
            password && password->echoMode() != QLineEdit::Normal && password->text().isEmpty())
            out << QStringLiteral("%1 holds the focus while the password field %2 after it is empty")
                       .arg(nameOf(field), nameOf(password));
    }
    // A sheet is no window of its own to shrink or fill the screen with: no title bar, where a window manager may put
    // minimise and maximise whatever the window asks for.
    const Qt::WindowFlags flags = dialog->windowFlags();
    if (!(flags & Qt::FramelessWindowHint) || (flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)))
        out << QStringLiteral("the sheet's window has a title bar or offers minimise or maximise");
    return out;
}

QStringList tabProblems(QWidget* dialog) {
    QStringList out;
    // The walk needs a starting control; focusProblems reports the lack of one.
    if (!dialog->focusWidget())
        return out;
    // Held back so that the walk's own findings, which go straight into the result, come before
    // those about focus rings.
    QStringList rings;
    QSet<QWidget*> looked;
    const QList<QWidget*> forward = FocusAudit::tabRound(dialog, false, out, [&](QWidget* stop) {
        if (!looked.contains(stop)) {
            looked << stop;
            rings << FocusAudit::indicatorProblems(dialog, stop);
        }
    });
    out << rings;
    if (forward.isEmpty())
        return out;
    const QList<QWidget*> backward = FocusAudit::tabRound(dialog, true, out);
    if (backward.isEmpty())
        return out;
    // A round ends on the control it started from. From A, forward gives B C A and backward gives
    // C B A; reversing all but the last and putting A back at the end gives B C A again.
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
    // The top of the form is found by position, topmost and then leftmost, not by Tab order. The
    // early returns above keep the list from being empty here.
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
    // RGB32 drops the alpha channel, so the sampled colours are opaque, as the contrast formula
    // expects.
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
        // Halfway down the left side, away from any rounded corners.
        const QPoint edge = field->mapTo(dialog, QPoint(0, field->height() / 2));
        report(field, "field border", edgeContrast(image, edge));
    }
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        if (!shown(box, dialog))
            continue;
        QStyleOptionButton option;
        option.initFrom(box);
        // The style decides where the indicator sits within the check box widget, so its left edge
        // is asked for rather than taken as 0.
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
        // Direct children only, so a nested row is judged under its own parent. With several
        // unchosen buttons, the last one found stands for the rest.
        for (QAbstractButton* b : parent->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            if (!b->isCheckable() || !shown(b, dialog) || qobject_cast<QCheckBox*>(b))
                continue;
            (b->isChecked() ? chosen : other) = b;
        }
        // A lone toggle, or a row with nothing chosen, has no pair of fills to compare.
        if (!chosen || !other)
            continue;
        // The same offset serves both buttons, so like is compared with like.
        const QPoint inside(6, chosen->height() / 2);
        report(chosen, "selected segment",
               contrast(pixel(image, chosen->mapTo(dialog, inside)), pixel(image, other->mapTo(dialog, inside))));
    }
    return out;
}

} // namespace SheetAudit
