// Table texts on buttons, menu items, tabs and check boxes. None of them carries a keyboard shortcut marker, so an
// "&" in a text ("Users & Groups", "Add & Write") is shown as itself.
#pragma once

#include <QString>

class QAbstractButton;
class QAction;
class QTabBar;

namespace ControlText {

// The text with every "&" doubled, as a button or menu item shows it literally.
QString literal(const QString& text);
void set(QAbstractButton* button, const QString& text);
void set(QAction* action, const QString& text);
void setTab(QTabBar* tabs, int index, const QString& text);

// What a button or menu item shows for a text it was given: "&&" as "&", a lone marker dropped.
QString shown(const QString& text);
// True when the text holds an "&" that a button or menu item takes as a shortcut marker.
bool hasShortcutMarker(const QString& text);

} // namespace ControlText
