// Finding the parts a view shows by their object names, as a user finds them by their place; no test framework needed,
// so the screen walk uses them too.
#pragma once

#include "Store/RadaVuvodSheets.h"
#include "Views/SheetKit/SheetPresenter.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QList>
#include <QRegularExpression>
#include <QWidget>

namespace ViewTest {

// The first of `widgets` still in place: one its owner hid to let it go (and deletes later) does not count.
inline QWidget* inPlace(const QList<QWidget*>& widgets) {
    for (QWidget* widget : widgets)
        if (!(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            return widget;
    return nullptr;
}

// The main view's section screen and its inspector column (present only while shown).
inline QWidget* sectionScreen(const QWidget* content) {
    return inPlace(content->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^sectionScreen\\."))));
}
inline QWidget* inspectorColumn(const QWidget* content) {
    return inPlace(content->findChildren<QWidget*>(QStringLiteral("inspectorColumn")));
}

// The opacity a widget is drawn at: its opacity effect's, else whole.
inline qreal opacity(const QWidget* widget) {
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// The dialog named `name` on `owner`'s window, while it is up; a closed one may wait for its deletion.
inline QDialog* shownDialog(const QWidget* owner, const QString& name) {
    const QList<QDialog*> dialogs = owner->window()->findChildren<QDialog*>(name);
    for (QDialog* dialog : dialogs)
        if (!dialog->isHidden())
            return dialog;
    return nullptr;
}

// The dialog of `sheet` that `owner` presents, while it is up.
inline QDialog* presentedSheet(const QWidget* owner, Sheet sheet) {
    return shownDialog(owner, SheetTable::dialogName(sheet));
}

} // namespace ViewTest
