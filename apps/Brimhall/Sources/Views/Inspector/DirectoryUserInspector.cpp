/*
 * Lays out one directory account as a header, titled sections and action buttons, all built in the
 * constructor from the record it is given. The record is read once and not kept, so a changed
 * account needs a new inspector. Group names are resolved through the store while building. The
 * buttons keep only the account's id and a guarded store pointer, and pass the work to the store's
 * directory actions.
 */
#include "Views/Inspector/DirectoryUserInspector.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Theme/SymbolImage.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/Dash.h"
#include "Views/Inspector/AccentButton.h"
#include "Views/Inspector/InspectorHeader.h"
#include "Views/Inspector/InspectorSection.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// Only the disabled state is tested for, so every other value reads as active.
QString DirectoryUserInspector::stateText(const LanguageManager& lang, DirectoryAccountState state) {
    return lang.t(state == DirectoryAccountState::disabled ? QStringLiteral("od.state.disabled")
                                                           : QStringLiteral("od.state.active"));
}

// Keeps the order of the list: "staff" and "editors" give "staff, editors". An empty list gives
// the fallback text, so the label never collapses to a blank line.
QString DirectoryUserInspector::joinedNames(const QStringList& names, const QString& emptyText) {
    return names.isEmpty() ? emptyText : names.join(QStringLiteral(", "));
}

DirectoryUserInspector::DirectoryUserInspector(RadaVuvod* store, LanguageManager* lang, const DirectoryUser& user,
                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("directoryUserInspector"));
    auto t = [lang](const char* key) { return lang->t(QString::fromUtf8(key)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header takes over the symbol, which is why the symbol is created without a parent. The 0
    // leaves the short name free to wrap over as many lines as it needs.
    column->addWidget(
        new InspectorHeader(new SymbolImage(QStringLiteral("person.fill"), 18, [] { return XsanTheme::accent(); }),
                            user.shortName, 0, this));

    auto* identity = new InspectorSection(t("od.users"), this);
    identity->addRow(t("od.fullName"), user.fullName);
    identity->addRow(t("od.col.uid"), QString::number(user.uid));
    identity->addRow(t("od.primaryGroup"), user.primaryGroup);
    identity->addRow(t("inspector.status"), stateText(*lang, user.state));
    identity->addRow(t("insp.email"), user.email);
    column->addWidget(identity);

    auto* home = new InspectorSection(t("od.homeSection"), this);
    home->addRow(t("od.home"), user.home);
    home->addRow(QStringLiteral("Shell"), user.shell);
    column->addWidget(home);

    // An id the store cannot resolve is skipped rather than shown raw: three ids with one unknown
    // give two names, and none resolved gives the dash.
    QStringList groupNames;
    for (const QUuid& id : user.groupIDs)
        if (const auto group = store->directoryGroup(id))
            groupNames.append(group->shortName);
    auto* groups = new InspectorSection(t("insp.memberGroups"), this);
    auto* groupText = new QLabel(joinedNames(groupNames, kDash), groups);
    groupText->setObjectName(QStringLiteral("directoryUserGroups"));
    groupText->setTextFormat(Qt::PlainText);
    groupText->setFont(TextStyles::font(TextStyles::Style::callout));
    groupText->setWordWrap(true);
    groups->addWidget(groupText);
    column->addWidget(groups);

    auto* actions = new QWidget(this);
    auto* actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 16, 0, 0);
    actionColumn->setSpacing(8);
    // The click handlers run long after the constructor returns, when the user reference may be
    // gone. They hold a copy of the id, and a pointer that turns null if the store is destroyed
    // first.
    QPointer<RadaVuvod> weakStore(store);
    const QUuid id = user.id;
    auto* edit = new AccentButton(t("od.editUserMenu"), QString(), true, actions);
    edit->setObjectName(QStringLiteral("directoryUserEdit"));
    connect(edit, &QPushButton::clicked, this, [weakStore, id] {
        if (weakStore)
            weakStore->directoryActions()->openEditDirectoryUser(id);
    });
    actionColumn->addWidget(edit, 0, Qt::AlignHCenter);
    // The store never enables or disables the directory administrator, whatever the account is called.
    if (!store->directoryActions()->isDirectoryAdministrator(user)) {
        // The wanted new state, fixed while building: a disabled account gives true and an Enable
        // button, any other gives false and a Disable button. Title, object name, colour and click
        // handler all follow this one value, so they cannot disagree.
        const bool enable = user.state == DirectoryAccountState::disabled;
        auto* toggle =
            new AccentButton(enable ? t("od.enableAccount") : t("od.disableAccount"), QString(), false, actions);
        toggle->setObjectName(enable ? QStringLiteral("directoryUserEnable") : QStringLiteral("directoryUserDisable"));
        if (!enable) {
            // The destructive role: the title in the offline colour.
            QPalette pal = toggle->palette();
            pal.setColor(QPalette::ButtonText, XsanTheme::statusOffline());
            toggle->setPalette(pal);
        }
        connect(toggle, &QPushButton::clicked, this, [weakStore, id, enable] {
            if (weakStore)
                weakStore->directoryActions()->setDirectoryUserEnabled(id, enable);
        });
        actionColumn->addWidget(toggle, 0, Qt::AlignHCenter);
    }
    column->addWidget(actions);
}
