#include "Views/Components/FocusRing.h"

#include "Theme/ThemeStyle.h"
#include "Theme/XsanTheme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Lies over the ringed control and draws the ring inside its edge; clicks pass through to the control.
class RingOverlay : public QWidget {
public:
    explicit RingOverlay(QWidget* control) : QWidget(control) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("focusRing"));
        follow();
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)
            follow();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QWidget* control = parentWidget();
        const QVariant radius = control->property("focusRingRadius");
        QColor fill = control->property(ThemeStyle::ringFillProperty).value<QColor>();
        // A chosen card or chip is already edged in the accent: the ring must differ from that edge.
        if (const auto* button = qobject_cast<const QAbstractButton*>(control);
            !fill.isValid() && button && button->isChecked())
            fill = XsanTheme::accentMark();
        ThemeStyle::drawFocusRing(&p, QRectF(rect()), radius.isValid() ? radius.toReal() : 6, fill);
    }

private:
    void follow() {
        setGeometry(parentWidget()->rect());
        raise();
    }
};

} // namespace

FocusRing::FocusRing(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !paintsItself(now) || now != ringed())
            ring(nullptr);
    });
}

FocusRing::~FocusRing() {
    delete m_overlay.data();
}

bool FocusRing::paintsItself(const QWidget* widget) {
    // A table shows its current row, not that it holds the keyboard.
    if (qobject_cast<const QAbstractItemView*>(widget))
        return !widget->inherits("QComboBoxListView");
    if (!qobject_cast<const QAbstractButton*>(widget))
        return false;
    // A flat tool button (the toolbar's, a header's symbol) draws no focus of its own either.
    if (const auto* tool = qobject_cast<const QToolButton*>(widget))
        return tool->autoRaise();
    // Nor does a flat push button drawn as a link.
    if (const auto* push = qobject_cast<const QPushButton*>(widget); push && push->isFlat())
        return true;
    return !qobject_cast<const QPushButton*>(widget) && !qobject_cast<const QCheckBox*>(widget) &&
           !qobject_cast<const QRadioButton*>(widget);
}

QWidget* FocusRing::ringed() const {
    return m_overlay ? m_overlay->parentWidget() : nullptr;
}

void FocusRing::ring(QWidget* widget) {
    if (widget == ringed())
        return;
    delete m_overlay.data();
    if (!widget)
        return;
    m_overlay = new RingOverlay(widget);
    m_overlay->show();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (paintsItself(widget) && reason != Qt::MouseFocusReason)
            ring(widget);
    }
    return QObject::eventFilter(watched, event);
}
