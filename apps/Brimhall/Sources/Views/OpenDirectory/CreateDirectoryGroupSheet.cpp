/*
 * Builds a two-field form and hands the typed names to the store's directory actions through
 * submit(). Edits to the short name run updateConfirm(), which gates the confirm button, while a
 * changed admin account or node path runs retranslate(), which rebuilds the hint. The constructor
 * ends by calling both, so the sheet opens with its hint filled and the button disabled.
 */
#include "Views/OpenDirectory/CreateDirectoryGroupSheet.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"

#include "Store/RadaVuvodDirectoryActions.h"
#include "Views/SheetKit/GroupedFormSection.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CreateDirectoryGroupSheet::CreateDirectoryGroupSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : DirectorySheet(store, lang, parent) {
    setObjectName(QStringLiteral("createDirectoryGroupSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleRow(QStringLiteral("od.createGroup"), std::nullopt));
    column->addWidget(divider());

    auto* form = new QVBoxLayout;
    form->setContentsMargins(20, 12, 20, 12);
    form->setSpacing(0);
    m_shortName = new QLineEdit(this);
    m_shortName->setObjectName(QStringLiteral("odShortName"));
    m_fullName = new QLineEdit(this);
    m_fullName->setObjectName(QStringLiteral("odFullName"));
    GroupedFormSection* group = addSection(form, QStringLiteral("od.groupSection"));
    addRow(group, QStringLiteral("od.shortName"), m_shortName);
    addRow(group, QStringLiteral("od.fullName"), m_fullName);
    m_hint = addFooter(group);
    m_hint->setObjectName(QStringLiteral("odHint"));
    form->addStretch(1);
    column->addLayout(form, 1);

    column->addWidget(makeErrorLabel(16));
    column->addWidget(divider());
    column->addWidget(buttonRow(QStringLiteral("wiz.cancel"), QStringLiteral("wiz.create")));

    connect(m_shortName, &QLineEdit::textChanged, this, &CreateDirectoryGroupSheet::updateConfirm);
    // The enabled state is checked again so that a clicked signal arriving while the button is
    // disabled starts nothing.
    connect(confirmButton(), &QPushButton::clicked, this, [this] {
        if (confirmButton()->isEnabled())
            create();
    });
    connect(store, &RadaVuvod::dirAdminAccountChanged, this, &CreateDirectoryGroupSheet::retranslate);
    connect(store, &RadaVuvod::resolvedLDAPNodePathChanged, this, &CreateDirectoryGroupSheet::retranslate);
    retranslate();
    updateConfirm();
}

// Accepts the resolved path only under /LDAPv3/: "/LDAPv3/master" is returned as is, while
// "/Local/Default" or no path gives the default node. The result fills the hint; create() passes
// only the two names.
QString CreateDirectoryGroupSheet::targetNode() const {
    const std::optional<QString> node = store()->resolvedLDAPNodePath();
    if (node && node->startsWith(QStringLiteral("/LDAPv3/")))
        return *node;
    return RadaVuvod::defaultLDAPNodePath;
}

void CreateDirectoryGroupSheet::retranslate() {
    m_hint->setText(
        L10nFormat::format(t(QStringLiteral("od.createGroupHint")), store()->dirAdminAccount(), targetNode()));
}

// Only the short name is required; the full name may stay empty.
void CreateDirectoryGroupSheet::updateConfirm() {
    confirmButton()->setEnabled(!m_shortName->text().isEmpty() && !store()->isBusy());
}

// Both names are copied into the action here, so edits made while it runs don't change what is
// sent.
QCoro::Task<> CreateDirectoryGroupSheet::create() {
    return submit([store = QPointer<RadaVuvod>(store()), shortName = m_shortName->text(),
                   fullName = m_fullName->text()]() -> QCoro::Task<> {
        co_await store->directoryActions()->createDirectoryGroup(shortName, fullName);
    });
}
