/*
 * Shows one directory group as it is at construction: identity, member users, nested groups, and a
 * button that opens the member editor. The group holds ids, which are turned into short names
 * through the store. The texts are set once, here; what stays active is the button's connection,
 * which hands the group's id to the store's directory actions and changes nothing itself.
 */
#include "Views/Inspector/DirectoryGroupInspector.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Theme/SymbolImage.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Inspector/AccentButton.h"
#include "Views/Inspector/DirectoryUserInspector.h"
#include "Views/Inspector/InspectorHeader.h"
#include "Views/Inspector/InspectorSection.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Plain text, because a name could contain characters that QLabel would otherwise take for markup.
QLabel* namesLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyles::font(TextStyles::Style::callout));
    label->setWordWrap(true);
    return label;
}

} // namespace

DirectoryGroupInspector::DirectoryGroupInspector(RadaVuvod* store, LanguageManager* lang, const DirectoryGroup& group,
                                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("directoryGroupInspector"));
    auto t = [lang](const char* key) { return lang->t(QString::fromUtf8(key)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new InspectorHeader(new SymbolImage(QStringLiteral("person.3.fill"), 18, [] { return XsanTheme::accent(); }),
                            group.shortName, 0, this));

    auto* identity = new InspectorSection(t("od.groups"), this);
    identity->addRow(t("od.fullName"), group.fullName);
    identity->addRow(t("od.col.gid"), QString::number(group.gid));
    identity->addRow(t("inspector.status"), DirectoryUserInspector::stateText(*lang, group.state));
    column->addWidget(identity);

    // Ids the store does not know are left out: three members of which one is unknown give two
    // names.
    QStringList members;
    for (const QUuid& id : group.memberUserIDs)
        if (const auto user = store->directoryUser(id))
            members.append(user->shortName);
    auto* memberSection = new InspectorSection(t("insp.memberUsers"), this);
    memberSection->addWidget(namesLabel(DirectoryUserInspector::joinedNames(members, t("insp.noMembers")),
                                        QStringLiteral("directoryGroupMembers"), memberSection));
    column->addWidget(memberSection);

    // One level only: groups nested inside these are not followed.
    QStringList nested;
    for (const QUuid& id : group.nestedGroupIDs)
        if (const auto inner = store->directoryGroup(id))
            nested.append(inner->shortName);
    auto* nestedSection = new InspectorSection(t("insp.nestedGroups"), this);
    nestedSection->addWidget(namesLabel(DirectoryUserInspector::joinedNames(nested, t("inspector.noneValue")),
                                        QStringLiteral("directoryGroupNested"), nestedSection));
    column->addWidget(nestedSection);

    auto* box = new QWidget(this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 16, 0, 0);
    auto* edit = new AccentButton(t("od.editMembersMenu"), QString(), true, box);
    edit->setObjectName(QStringLiteral("directoryGroupEdit"));
    // The click comes later, when the store may be gone; QPointer then reads null and the click
    // does nothing.
    QPointer<RadaVuvod> weakStore(store);
    // Copied, as group is a reference that need not outlive the constructor.
    const QUuid id = group.id;
    // With this as context the connection ends together with the inspector.
    connect(edit, &QPushButton::clicked, this, [weakStore, id] {
        if (weakStore)
            weakStore->directoryActions()->openEditGroupMembers(id);
    });
    boxLayout->addWidget(edit, 0, Qt::AlignLeft);
    column->addWidget(box);
}
