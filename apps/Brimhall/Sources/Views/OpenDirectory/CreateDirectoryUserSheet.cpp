/*
 * Collects a new account's names, password, group and home folder, and sends them to the store's
 * directory actions through submit(). The chosen group is kept as a name in m_primaryGroup and
 * turned into an id against the store's current groups whenever it is needed, so a reloaded group
 * list can change whether Create is allowed. Field edits, group picks and group list changes all
 * end in updateConfirm(), which decides both the button's state and the group note's visibility.
 * Changes to the admin account or node path only rebuild the hint.
 */
#include "Views/OpenDirectory/CreateDirectoryUserSheet.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Views/Components/FormStyle.h"
#include "Views/OpenDirectory/PrimaryGroupChoice.h"

#include "Store/RadaVuvodDirectoryActions.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/SheetKit/SheetFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CreateDirectoryUserSheet::CreateDirectoryUserSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : DirectorySheet(store, lang, parent) {
    setObjectName(QStringLiteral("createDirectoryUserSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleRow(QStringLiteral("od.createUser"), std::nullopt));
    column->addWidget(divider());

    auto* form = new QVBoxLayout;
    form->setContentsMargins(20, 12, 20, 12);
    form->setSpacing(0);
    m_shortName = FormStyle::textField(this, QStringLiteral("odShortName"));
    m_fullName = FormStyle::textField(this, QStringLiteral("odFullName"));
    m_password = FormStyle::textField(this, QStringLiteral("odPassword"), {}, {}, FormStyle::Echo::secure);
    m_verify = FormStyle::textField(this, QStringLiteral("odVerify"), {}, {}, FormStyle::Echo::secure);
    GroupedFormSection* account = addSection(form, QStringLiteral("od.accountSection"));
    addRow(account, QStringLiteral("od.shortName"), m_shortName);
    addRow(account, QStringLiteral("od.fullName"), m_fullName);
    addRow(account, QStringLiteral("od.password"), m_password);
    addRow(account, QStringLiteral("od.verify"), m_verify);
    m_hint = addFooter(account);
    m_hint->setObjectName(QStringLiteral("odHint"));

    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("odPrimaryGroup"));
    m_home = FormStyle::textField(this, QStringLiteral("odHome"));
    // Set before shortNameChanged() is connected; this prefix is what lets the first typed short
    // name fill in the home.
    m_home->setText(QStringLiteral("/Users/"));
    GroupedFormSection* directory = addSection(form, QStringLiteral("od.homeSection"));
    addRow(directory, QStringLiteral("od.primaryGroup"), m_group);
    addRow(directory, QStringLiteral("od.home"), m_home);
    form->addStretch(1);
    column->addLayout(form, 1);

    m_groupNote = makePrimaryGroupNote();
    column->addWidget(m_groupNote);
    column->addWidget(makeErrorLabel(16));
    column->addWidget(divider());
    column->addWidget(buttonRow(QStringLiteral("wiz.cancel"), QStringLiteral("wiz.create")));

    // Fills the picker with m_primaryGroup already holding its default, so that name is
    // preselected if the list has it.
    reloadChoices();
    // The activated signal comes only from a user's pick, so code that changes the picker has to
    // set m_primaryGroup and call updateConfirm() itself, as setPrimaryGroup() does.
    connect(m_group, &QComboBox::activated, this, [this](int index) {
        m_primaryGroup = m_group->itemText(index);
        updateConfirm();
    });
    connect(m_shortName, &QLineEdit::textChanged, this, &CreateDirectoryUserSheet::shortNameChanged);
    // Both password fields are watched because editing either one can make or break the match. The
    // full name and home take no part in the enabling rule.
    for (QLineEdit* e : {m_password, m_verify})
        connect(e, &QLineEdit::textChanged, this, &CreateDirectoryUserSheet::updateConfirm);
    connect(confirmButton(), &QPushButton::clicked, this, [this] {
        if (confirmButton()->isEnabled())
            create();
    });
    // The picker is refilled first, then the button is re-evaluated: the same group name may start
    // or stop resolving to an id when the list changes.
    connect(store, &RadaVuvod::directoryGroupsChanged, this, [this] {
        reloadChoices();
        updateConfirm();
    });
    connect(store, &RadaVuvod::dirAdminAccountChanged, this, &CreateDirectoryUserSheet::retranslate);
    connect(store, &RadaVuvod::resolvedLDAPNodePathChanged, this, &CreateDirectoryUserSheet::retranslate);
    retranslate();
    updateConfirm();
}

// Empties both password fields while they still exist. Each clear can still emit textChanged into
// updateConfirm(), so this has to happen in the destructor body, before the members and child
// widgets go.
CreateDirectoryUserSheet::~CreateDirectoryUserSheet() {
    m_password->clear();
    m_verify->clear();
}

QStringList CreateDirectoryUserSheet::groupChoices() const {
    return PrimaryGroupChoice::groupChoices(store()->directoryGroups());
}

QString CreateDirectoryUserSheet::resolvedPrimaryGroupID() const {
    return PrimaryGroupChoice::createResolvedPrimaryGroupID(store()->directoryGroups(), m_primaryGroup);
}

// The name is stored even when the picker doesn't list it. findText() then gives -1, which leaves
// the picker with no current item, and a later reloadChoices() selects the name once it appears.
void CreateDirectoryUserSheet::setPrimaryGroup(const QString& name) {
    m_primaryGroup = name;
    m_group->setCurrentIndex(m_group->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    updateConfirm();
}

bool CreateDirectoryUserSheet::primaryGroupResolves() const {
    return PrimaryGroupChoice::isDecimalID(resolvedPrimaryGroupID());
}

QString CreateDirectoryUserSheet::targetNode() const {
    const std::optional<QString> node = store()->resolvedLDAPNodePath();
    if (node && node->startsWith(QStringLiteral("/LDAPv3/")))
        return *node;
    return RadaVuvod::defaultLDAPNodePath;
}

// Rebuilds the list without touching m_primaryGroup, so the choice survives a refill even if its
// group is absent for a while. Signals are blocked because clearing and refilling move the current
// index through values nobody chose.
void CreateDirectoryUserSheet::reloadChoices() {
    const QSignalBlocker block(m_group);
    m_group->clear();
    m_group->addItems(groupChoices());
    m_group->setCurrentIndex(m_group->findText(m_primaryGroup, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void CreateDirectoryUserSheet::shortNameChanged(const QString& name) {
    // The home follows the short name while it is the default folder or another folder under /Users/.
    const QString home = m_home->text();
    // With "/Users/" in the field, typing "anna" gives "/Users/anna", and going on to "annab"
    // gives "/Users/annab". A home such as "/Volumes/Homes/anna" passes neither test and is kept,
    // as is an emptied field. A custom folder under /Users/ is replaced at the next short name
    // edit.
    if (home.endsWith(QLatin1Char('/')) || home.startsWith(QStringLiteral("/Users/")))
        m_home->setText(QStringLiteral("/Users/") + name);
    updateConfirm();
}

void CreateDirectoryUserSheet::retranslate() {
    m_hint->setText(
        L10nFormat::format(t(QStringLiteral("od.createUserHint")), store()->dirAdminAccount(), targetNode()));
}

// Create needs a short name, a non-empty password equal to its repeat, a group that resolves to a
// decimal id, and an idle store. The note follows the group test alone, so it can be hidden while
// the button is still disabled for another reason.
void CreateDirectoryUserSheet::updateConfirm() {
    const bool groupResolves = primaryGroupResolves();
    m_groupNote->setVisible(!groupResolves);
    const bool enabled = !m_shortName->text().isEmpty() && !m_password->text().isEmpty() &&
                         m_password->text() == m_verify->text() && groupResolves && !store()->isBusy();
    confirmButton()->setEnabled(enabled);
}

QCoro::Task<> CreateDirectoryUserSheet::create() {
    // This method is public and can be called without the button, so the group is tested again. An
    // unresolved one passes submit() an empty argument, and createDirectoryUser() is not reached.
    if (!primaryGroupResolves())
        return submit({});
    // Field texts and the resolved group id are captured by value at this moment, so later edits
    // or a reloaded group list don't alter the request.
    return submit([store = QPointer<RadaVuvod>(store()), shortName = m_shortName->text(), fullName = m_fullName->text(),
                   password = m_password->text(), home = m_home->text(),
                   primaryGroup = resolvedPrimaryGroupID()]() -> QCoro::Task<> {
        co_await store->directoryActions()->createDirectoryUser(shortName, fullName, password, home, primaryGroup);
    });
}
