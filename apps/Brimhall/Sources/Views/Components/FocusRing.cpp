#include "Views/Components/FocusRing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

FocusRing::FocusRing(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !paintsItself(now) || now != ringed())
            ring(nullptr);
    });
}

bool FocusRing::paintsItself(const QWidget* widget) {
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
    return m_frame ? m_frame->widget() : nullptr;
}

void FocusRing::ring(QWidget* widget) {
    if (!widget) {
        if (m_frame)
            m_frame->setWidget(nullptr);
        return;
    }
    if (!m_frame)
        m_frame = new QFocusFrame(widget);
    m_frame->setWidget(widget);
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
