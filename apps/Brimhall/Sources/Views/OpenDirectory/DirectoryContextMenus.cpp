#include "Views/OpenDirectory/DirectoryContextMenus.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"

#include <QMenu>
#include <QPointer>

namespace DirectoryContextMenus {

QMenu* users(RadaVuvod* store, LanguageManager* lang, const QSet<QUuid>& ids, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("odUsersContextMenu"));
    QPointer<RadaVuvod> guarded(store);
    QAction* create = menu->addAction(lang->t(QStringLiteral("od.newUser")));
    create->setObjectName(QStringLiteral("od.newUser"));
    QObject::connect(create, &QAction::triggered, menu, [guarded] {
        if (guarded)
            guarded->sheets()->present(Sheet::createUser);
    });
    if (ids.isEmpty())
        return menu;
    const QUuid id = *ids.cbegin();
    QAction* edit = menu->addAction(lang->t(QStringLiteral("od.editUserMenu")));
    edit->setObjectName(QStringLiteral("od.editUserMenu"));
    QObject::connect(edit, &QAction::triggered, menu, [guarded, id] {
        if (guarded)
            guarded->openEditDirectoryUser(id);
    });
    menu->addSeparator();
    const std::optional<DirectoryUser> user = store->directoryUser(id);
    const bool enable = user && user->state == DirectoryAccountState::disabled;
    const QString key = enable ? QStringLiteral("od.enableAccount") : QStringLiteral("od.disableAccount");
    QAction* toggle = menu->addAction(lang->t(key));
    toggle->setObjectName(key);
    // The store refuses to disable the directory administrator, by the default name or the signed-in account.
    if (!enable && user && store->isDirectoryAdministrator(*user))
        toggle->setEnabled(false);
    QObject::connect(toggle, &QAction::triggered, menu, [guarded, id, enable] {
        if (guarded)
            guarded->setDirectoryUserEnabled(id, enable);
    });
    return menu;
}

QMenu* groups(RadaVuvod* store, LanguageManager* lang, const QSet<QUuid>& ids, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("odGroupsContextMenu"));
    QPointer<RadaVuvod> guarded(store);
    QAction* create = menu->addAction(lang->t(QStringLiteral("od.newGroup")));
    create->setObjectName(QStringLiteral("od.newGroup"));
    QObject::connect(create, &QAction::triggered, menu, [guarded] {
        if (guarded)
            guarded->sheets()->present(Sheet::createGroup);
    });
    if (ids.isEmpty())
        return menu;
    const QUuid id = *ids.cbegin();
    QAction* edit = menu->addAction(lang->t(QStringLiteral("od.editMembersMenu")));
    edit->setObjectName(QStringLiteral("od.editMembersMenu"));
    QObject::connect(edit, &QAction::triggered, menu, [guarded, id] {
        if (guarded)
            guarded->openEditGroupMembers(id);
    });
    return menu;
}

} // namespace DirectoryContextMenus
