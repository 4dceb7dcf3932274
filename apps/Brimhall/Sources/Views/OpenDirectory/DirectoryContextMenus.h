// The context menus of the users and groups tables: create, edit, and for a user enable or disable. Each act is
// a store action or flag; a menu outliving the store does nothing.
#pragma once

#include <QSet>
#include <QUuid>

class LanguageManager;
class QMenu;
class QWidget;
class RadaVuvod;

namespace DirectoryContextMenus {

// The menu for the rows `ids` (none: off the rows, where only creating is offered).
QMenu* users(RadaVuvod* store, LanguageManager* lang, const QSet<QUuid>& ids, QWidget* parent);
QMenu* groups(RadaVuvod* store, LanguageManager* lang, const QSet<QUuid>& ids, QWidget* parent);

} // namespace DirectoryContextMenus
