// Small helpers for the widget tests: finding children by name and waiting for the event loop.
#pragma once

#include "Theme/ThemeStyle.h"
#include "WidgetLookup.h"
#include <QAbstractButton>

#include <QApplication>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace ViewTest {

template <typename T = QWidget> T* child(const QObject* parent, const QString& name) {
    return parent ? parent->findChild<T*>(name) : nullptr;
}

// Draws with the application's own style for the life of the object, as the running application does (a scroll
// area, for one, is then no Tab stop).
class AppStyle {
public:
    AppStyle() : m_previous(QApplication::style()->name()) {
        QApplication::setStyle(new ThemeStyle(QStyleFactory::create(m_previous)));
    }
    ~AppStyle() { QApplication::setStyle(QStyleFactory::create(m_previous)); }

private:
    QString m_previous;
};

// The text of the form row label level with `field` in the grouped form that holds it; empty when there is none.
inline QString rowLabelOf(const QWidget* field) {
    const QWidget* group = field ? field->parentWidget() : nullptr;
    while (group && !group->findChild<QWidget*>(QStringLiteral("rowLabel"), Qt::FindDirectChildrenOnly))
        group = group->parentWidget();
    if (!group)
        return {};
    const int middle = field->mapTo(group, field->rect().center()).y();
    for (const QObject* object : group->children())
        if (auto* label = qobject_cast<const QWidget*>(object);
            label && label->objectName() == QLatin1String("rowLabel") && label->isVisibleTo(group) &&
            label->geometry().top() <= middle && middle <= label->geometry().bottom())
            return label->property("text").toString();
    return {};
}

// Lets queued calls, deferred deletes and timers of zero run.
inline void settle(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The object names of the controls the focus visits, from the focused one, over `steps` presses of Tab (or
// Shift+Tab), joined by spaces.
inline std::string tabWalk(int steps, bool backward = false) {
    QStringList visited;
    for (int i = 0; i < steps; ++i) {
        QWidget* from = QApplication::focusWidget();
        if (!from)
            break;
        QTest::keyClick(from, backward ? Qt::Key_Backtab : Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* to = QApplication::focusWidget();
        if (!to)
            visited.append(QStringLiteral("(none)"));
        else
            visited.append(to->objectName().isEmpty() ? QString::fromLatin1(to->metaObject()->className())
                                                      : to->objectName());
    }
    return visited.join(QLatin1Char(' ')).toStdString();
}

} // namespace ViewTest
