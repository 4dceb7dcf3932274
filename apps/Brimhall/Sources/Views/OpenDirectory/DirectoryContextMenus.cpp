/*
 * Builds the right-click menus of the two account tables. Each builder starts with the create
 * item, stops there when no row was hit, and otherwise adds items acting on one id taken from the
 * set. Every item goes through addStoreAction(), which ties the act to a guarded store pointer, so
 * the store is looked up again when the item is chosen. The menu is returned unshown and belongs
 * to the parent passed in.
 */
#include "Views/OpenDirectory/DirectoryContextMenus.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"

#include <QMenu>
#include <QPointer>

#include <functional>

namespace DirectoryContextMenus {

namespace {

// An item named by its key that acts on the store, if the store is still there when it is chosen.
QAction* addStoreAction(QMenu* menu, const LanguageManager& lang, const QString& key, const QPointer<RadaVuvod>& store,
                        std::function<void(RadaVuvod&)> act) {
    // The key serves twice: translated as the visible text, and as it stands for the object name,
    // which stays the same in every language.
    QAction* action = menu->addAction(lang.t(key));
    action->setObjectName(key);
    // The menu is the connection's context object, so the connection ends with the menu. The
    // lambda holds its own copy of the guarded pointer, which turns null when the store is
    // destroyed.
    QObject::connect(action, &QAction::triggered, menu, [store, act = std::move(act)] {
        if (store)
            act(*store);
    });
    return action;
}

} // namespace

QMenu* users(RadaVuvod* store, LanguageManager* lang, const QSet<QUuid>& ids, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("odUsersContextMenu"));
    const QPointer<RadaVuvod> guarded(store);
    addStoreAction(menu, *lang, QStringLiteral("od.newUser"), guarded,
                   [](RadaVuvod& s) { s.sheets()->present(Sheet::createUser); });
    if (ids.isEmpty())
        return menu;
    const QUuid id = *ids.cbegin();
    addStoreAction(menu, *lang, QStringLiteral("od.editUserMenu"), guarded,
                   [id](RadaVuvod& s) { s.directoryActions()->openEditDirectoryUser(id); });
    menu->addSeparator();
    const std::optional<DirectoryUser> user = store->directoryUser(id);
    // The item offers the opposite of the present state: a disabled user gets "od.enableAccount"
    // and true is passed on, an active one "od.disableAccount" and false. An id the store no
    // longer knows counts as not disabled. The choice is fixed when the menu is built, not when
    // the item is clicked.
    const bool enable = user && user->state == DirectoryAccountState::disabled;
    QAction* toggle = addStoreAction(
        menu, *lang, enable ? QStringLiteral("od.enableAccount") : QStringLiteral("od.disableAccount"), guarded,
        [id, enable](RadaVuvod& s) { s.directoryActions()->setDirectoryUserEnabled(id, enable); });
    // The store refuses to disable the directory administrator, by the default name or the signed-in account.
    if (!enable && user && store->directoryActions()->isDirectoryAdministrator(*user))
        toggle->setEnabled(false);
    return menu;
}

QMenu* groups(RadaVuvod* store, LanguageManager* lang, const QSet<QUuid>& ids, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("odGroupsContextMenu"));
    const QPointer<RadaVuvod> guarded(store);
    addStoreAction(menu, *lang, QStringLiteral("od.newGroup"), guarded,
                   [](RadaVuvod& s) { s.sheets()->present(Sheet::createGroup); });
    if (ids.isEmpty())
        return menu;
    const QUuid id = *ids.cbegin();
    addStoreAction(menu, *lang, QStringLiteral("od.editMembersMenu"), guarded,
                   [id](RadaVuvod& s) { s.directoryActions()->openEditGroupMembers(id); });
    return menu;
}

} // namespace DirectoryContextMenus
