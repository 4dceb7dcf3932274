/*
 * Turns a Shift+F10 key press into a keyboard context menu event for the focused widget, through
 * an event filter on the application. Returning true consumes the key press; every other event
 * passes on untouched.
 */
#include "Views/Components/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

ContextMenuKey::ContextMenuKey(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

bool ContextMenuKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
        return false;
    QWidget* target = QApplication::focusWidget();
    // An application filter sees the same press again for each object it is delivered to. Acting
    // only when that object is the focused widget opens one menu per press.
    if (!target || target != watched || !target->isEnabled() || target->contextMenuPolicy() == Qt::NoContextMenu)
        return false;
    // Where the Menu key puts it: at the focused item (a table's current cell), else the control's middle.
    const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), key->modifiers());
    QApplication::sendEvent(target, &menu);
    return true;
}
