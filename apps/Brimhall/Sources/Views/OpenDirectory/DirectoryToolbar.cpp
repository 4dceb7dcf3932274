/*
 * Builds the row of controls above the directory tables and keeps it in step with the store. Pane
 * and search changes leave as signals, while sign-in, refresh, create and the menu items act on
 * the store directly. The constructor lays out the controls but leaves many texts and states
 * unset: update() fills in what depends on sign-in, busy state and pane, and retranslate() the
 * chips and search hint. Both are needed before first showing and after a language change.
 */
#include "Views/OpenDirectory/DirectoryToolbar.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/FilterChipBar.h"
#include "Views/Components/FormStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// Values that identify the chips, independent of their translated texts; the callback and
// setPane() both compare or pass these.
const QString kUsers = QStringLiteral("users");
const QString kGroups = QStringLiteral("groups");

QToolButton* symbolButton(const QString& symbol, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(SymbolIcons::icon(symbol));
    b->setAutoRaise(true);
    b->setIconSize(QSize(16, 16));
    return b;
}

} // namespace

DirectoryToolbar::DirectoryToolbar(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    auto* controls = new QHBoxLayout(this);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    // The order of the chips matters: retranslate() reaches them by position, users at 0 and
    // groups at 1.
    m_paneSwitch = FilterChipBar::make<QString>(
        {{kUsers, m_lang->t(QStringLiteral("od.users"))}, {kGroups, m_lang->t(QStringLiteral("od.groups"))}}, kUsers,
        XsanTheme::accent(),
        [this](const QString& value) {
            // Reports the choice without touching m_pane, which changes in setPane(). Until the
            // owner calls that, the create button still acts for the former pane.
            emit paneChosen(value == kGroups ? DirectoryPane::groups : DirectoryPane::users);
        },
        this);
    m_paneSwitch->setObjectName(QStringLiteral("odPaneSwitch"));
    controls->addWidget(m_paneSwitch);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("odSearch"));
    m_search->setMinimumWidth(90);
    m_search->setMaximumWidth(140);
    m_search->setClearButtonEnabled(false);
    // textChanged also fires when code sets the text, not just on typing, so listeners hear of
    // both.
    connect(m_search, &QLineEdit::textChanged, this, &DirectoryToolbar::searchChanged);
    controls->addWidget(m_search);

    // The shield and the account name share one container, so update() can show, hide and give a
    // tooltip to both at once.
    m_authLabel = new QWidget(this);
    m_authLabel->setObjectName(QStringLiteral("odAuthLabel"));
    auto* authRow = new QHBoxLayout(m_authLabel);
    authRow->setContentsMargins(0, 0, 0, 0);
    authRow->setSpacing(4);
    authRow->addWidget(new SymbolImage(
        QStringLiteral("checkmark.shield.fill"), 12, [] { return XsanTheme::statusOnline(); }, m_authLabel));
    m_authAccount = new QLabel(m_authLabel);
    m_authAccount->setObjectName(QStringLiteral("odAuthAccount"));
    m_authAccount->setFont(TextStyles::font(TextStyles::Style::caption, QFont::Medium));
    SystemColors::setTextColor(m_authAccount, XsanTheme::statusOnline());
    authRow->addWidget(m_authAccount);
    controls->addWidget(m_authLabel);

    m_authButton = new QPushButton(this);
    m_authButton->setObjectName(QStringLiteral("odAuthButton"));
    m_authButton->setAutoDefault(false);
    FormStyle::stylePrimary(m_authButton);
    m_authButton->setFont(TextStyles::font(TextStyles::Style::callout));
    connect(m_authButton, &QPushButton::clicked, this, [this] { m_store->sheets()->present(Sheet::dirAdminAuth); });
    controls->addWidget(m_authButton);

    m_refresh = symbolButton(QStringLiteral("arrow.clockwise"), QStringLiteral("odRefresh"), this);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_store->directoryActions()->refreshDirectory(); });
    controls->addWidget(m_refresh);

    m_menuButton = symbolButton(QStringLiteral("ellipsis.circle"), QStringLiteral("odMenu"), this);
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("odDirectoryMenu"));
    m_menuButton->setMenu(m_menu);
    // A press opens the menu at once; the button has no click action of its own.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    controls->addWidget(m_menuButton);

    m_create = symbolButton(QStringLiteral("plus"), QStringLiteral("odCreate"), this);
    // Sign-in state and pane are read at the click, not when the button is built. Without sign-in
    // the click opens the sign-in sheet instead, and the user has to press again afterwards to
    // create the account.
    connect(m_create, &QToolButton::clicked, this, [this] {
        if (!m_store->dirAdminAuthenticated())
            m_store->sheets()->present(Sheet::dirAdminAuth);
        else if (m_pane == DirectoryPane::groups)
            m_store->sheets()->present(Sheet::createGroup);
        else
            m_store->sheets()->present(Sheet::createUser);
    });
    controls->addWidget(m_create);
}

// The create button's tooltip also depends on the pane but is not renewed here, so update() should
// follow a pane change.
void DirectoryToolbar::setPane(DirectoryPane pane) {
    m_pane = pane;
    m_paneSwitch->setSelectionValue(pane == DirectoryPane::groups ? kGroups : kUsers);
}

// Hides QWidget::update() of the same name: called on a DirectoryToolbar, this refreshes the
// controls from the store and does not merely schedule a repaint. Call it after a change of
// sign-in, account, busy state, pane or language.
void DirectoryToolbar::update() {
    const bool authed = m_store->dirAdminAuthenticated();
    m_authLabel->setVisible(authed);
    m_authAccount->setText(m_store->dirAdminAccount());
    m_authLabel->setToolTip(m_lang->t(QStringLiteral("od.help.authed")));
    m_authButton->setVisible(!authed);
    m_authButton->setText(m_lang->t(QStringLiteral("od.auth")));
    m_authButton->setToolTip(m_lang->t(QStringLiteral("od.help.needAuth")));
    // Signed in and idle enables the button; signed in but busy, or not signed in, disables it.
    // The tooltip below looks at sign-in alone, so it stays the same while the store is busy.
    m_refresh->setEnabled(authed && !m_store->isBusy());
    m_refresh->setToolTip(
        m_lang->t(authed ? QStringLiteral("od.help.refreshAuthed") : QStringLiteral("od.help.refreshLocked")));
    m_create->setToolTip(
        m_lang->t(m_pane == DirectoryPane::groups ? QStringLiteral("od.newGroup") : QStringLiteral("od.newUser")));

    // The menu is rebuilt on each call. Clearing deletes the actions it owns along with their
    // connections, so repeated updates do not pile up items, and no pointer to an action may be
    // kept across calls.
    m_menu->clear();
    QAction* auth = m_menu->addAction(m_lang->t(QStringLiteral("od.auth")));
    auth->setObjectName(QStringLiteral("od.auth"));
    connect(auth, &QAction::triggered, this, [this] { m_store->sheets()->present(Sheet::dirAdminAuth); });
    // Clearing credentials is offered just while signed in; the sign-in item above stays in both
    // states, which lets the user sign in again with another account.
    if (authed) {
        QAction* clear = m_menu->addAction(m_lang->t(QStringLiteral("od.clearCreds")));
        clear->setObjectName(QStringLiteral("od.clearCreds"));
        connect(clear, &QAction::triggered, this,
                [this] { m_store->directoryActions()->clearDirectoryAdminCredentials(); });
    }
}

// Covers the texts that update() leaves alone. The search placeholder is not set in the
// constructor, so the field has no hint until this has run once.
void DirectoryToolbar::retranslate() {
    m_paneSwitch->chip(0)->setText(m_lang->t(QStringLiteral("od.users")));
    m_paneSwitch->chip(1)->setText(m_lang->t(QStringLiteral("od.groups")));
    m_search->setPlaceholderText(m_lang->t(QStringLiteral("od.search")));
}
