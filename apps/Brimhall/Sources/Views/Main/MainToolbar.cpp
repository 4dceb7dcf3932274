/*
 * Builds the window's command strip and keeps it in step with the store and the session. The
 * constructor creates the widgets in display order, then connects change signals to small refresh
 * methods that re-read the current state instead of taking it from the signal. Commands go the
 * other way: a click raises a sheet, changes an input or starts a store action, and the resulting
 * signals bring the display up to date. The widgets and menus must exist before the refresh
 * methods run, because these use the member pointers without checking them. The session may be
 * null, and is then shown as not ready and without a name.
 */
#include "Views/Main/MainToolbar.h"

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Components/BusySpinner.h"
#include "Views/Components/ControlText.h"
#include "Views/Components/LiveText.h"
#include "Views/Components/ToolbarSANStatusCard.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The symbol is drawn at 18, the same as the icon size the constructor sets. The colour is worked
// out at the time of the call, from the label colour at 0.9 opacity.
QIcon toolbarIcon(const QString& symbol) {
    return SymbolIcons::tintedIcon(symbol, 18, SystemColors::withOpacity(SystemColors::label(), 0.9));
}

// One of these stands on each side of the status card. They share the slack equally, so the card
// is centred in the space left of the trailing buttons, not in the window as a whole.
QWidget* expandingSpacer(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return w;
}

// A menu row that shows information: an optional symbol and a text.
QWidgetAction* infoRow(QMenu* menu, const QString& symbol, const QString& text, const QFont& font,
                       const QString& objectName) {
    // The menu owns the action and the action takes over the row widget, so clearing the menu in
    // rebuildAccountMenu releases the whole row.
    auto* action = new QWidgetAction(menu);
    auto* row = new QWidget(menu);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 4, 16, 4);
    layout->setSpacing(8);
    if (!symbol.isEmpty())
        layout->addWidget(new SymbolImage(
            symbol, 14, [] { return SystemColors::secondaryLabel(); }, row));
    auto* label = new ThemedLabel(
        text, font, [] { return SystemColors::label(); }, row);
    label->setObjectName(objectName);
    // Long messages wrap at 360 points instead of stretching the menu to their full length.
    label->setWordWrap(true);
    label->setMaximumWidth(360);
    layout->addWidget(label, 1);
    action->setDefaultWidget(row);
    action->setObjectName(objectName);
    // The row widget does the showing; the text set here lets the same message be read from the
    // action itself.
    action->setText(text);
    return action;
}

} // namespace

MainToolbar::MainToolbar(RadaVuvod* store, AuthSession* auth, LanguageManager* lang, QWidget* parent)
    : QToolBar(parent), m_store(store), m_auth(auth), m_lang(lang) {
    setObjectName(QStringLiteral("mainToolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(18, 18));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // With its toggle action disabled, the toolbar can't be hidden from a menu that lists the
    // window's toolbars.
    toggleViewAction()->setEnabled(false);
    // Prevent, unlike the "no menu" policy, doesn't pass the request on to the parent, so a right
    // click here doesn't open the main window's own toolbar menu.
    setContextMenuPolicy(Qt::PreventContextMenu);

    // Centre: the status card.
    addWidget(expandingSpacer(this));
    // Placeholder values: refreshCard replaces the empty name and the warning light with the
    // store's state.
    m_card = new ToolbarSANStatusCard(QString(), std::nullopt, StatusLight::Kind::warning, std::nullopt, this);
    addWidget(m_card);
    addWidget(expandingSpacer(this));
    // Trailing group.
    addActionButtons();
    // The order of these calls is the order of the buttons from left to right, since each one
    // appends to the toolbar.
    addInspectorToggle();
    addLanguageButton();
    addAccountButton();

    connect(store, &RadaVuvod::selectedAssetChanged, this, &MainToolbar::refreshInspectorToggle);
    // The listed signals must share one signature, or the braced list of member pointers has no
    // common type.
    for (auto signal : {&RadaVuvod::sanChanged, &RadaVuvod::hostNameChanged, &RadaVuvod::toolchainAvailableChanged})
        connect(store, signal, this, &MainToolbar::refreshCard);
    for (auto signal : {&RadaVuvod::toolchainAvailableChanged, &RadaVuvod::lastOperationMessageChanged})
        connect(store, signal, this, &MainToolbar::rebuildAccountMenu);
    // Without a session there is nothing to follow; the account button and menu then show their
    // signed-out values.
    if (m_auth) {
        connect(m_auth, &AuthSession::sudoReadyChanged, this, &MainToolbar::refreshAccountButton);
        connect(m_auth, &AuthSession::usernameChanged, this, &MainToolbar::refreshAccountButton);
        connect(m_auth, &AuthSession::sudoReadyChanged, this, &MainToolbar::rebuildAccountMenu);
        connect(m_auth, &AuthSession::displayIdentityChanged, this, &MainToolbar::rebuildAccountMenu);
    }
    refreshInspectorToggle();
    // Registered after the widgets are built, because the callback reaches into the actions menu,
    // the card, the account button and its menu.
    LiveText::follow(lang, this, [this] {
        // Each entry's object name is its translation key, set in buildActionsMenu, so the texts
        // are replaced in place and the actions keep their connections and enabled state.
        // Separators carry no key and are skipped.
        for (QAction* a : m_actionsMenu->actions())
            if (!a->isSeparator())
                a->setText(m_lang->t(a->objectName()));
        refreshCard();
        refreshAccountButton();
        rebuildAccountMenu();
    });
}

// Add, the actions menu and the busy spinner.
void MainToolbar::addActionButtons() {
    LanguageManager* lang = m_lang;
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("toolbarAdd"));
    m_add->setIcon(toolbarIcon(QStringLiteral("plus")));
    LiveText::toolTip(lang, m_add, QStringLiteral("toolbar.add"));
    m_add->setAutoRaise(true);
    connect(m_add, &QToolButton::clicked, this, [this] { m_store->sheets()->present(Sheet::createVolume); });
    addWidget(m_add);

    m_actions = new QToolButton(this);
    m_actions->setObjectName(QStringLiteral("toolbarActions"));
    m_actions->setIcon(toolbarIcon(QStringLiteral("gearshape")));
    LiveText::toolTip(lang, m_actions, QStringLiteral("toolbar.actions"));
    m_actions->setAutoRaise(true);
    // The button has no action of its own: a press opens the menu at once.
    m_actions->setPopupMode(QToolButton::InstantPopup);
    m_actionsMenu = new QMenu(m_actions);
    m_actionsMenu->setObjectName(QStringLiteral("actionsMenu"));
    buildActionsMenu();
    m_actions->setMenu(m_actionsMenu);
    addWidget(m_actions);

    auto* spinner = new BusySpinner(14, this);
    spinner->setObjectName(QStringLiteral("toolbarBusy"));
    // A toolbar lays its widgets out through their actions, so the spinner has to be shown and
    // hidden through the action returned here; calling setVisible on the widget itself doesn't
    // work.
    m_busyAction = addWidget(spinner);
    m_busyAction->setVisible(m_store->isBusy());
    connect(m_store, &RadaVuvod::isBusyChanged, this, [this] { m_busyAction->setVisible(m_store->isBusy()); });
}

void MainToolbar::addInspectorToggle() {
    m_inspector = new QToolButton(this);
    m_inspector->setObjectName(QStringLiteral("toolbarInspector"));
    m_inspector->setIcon(toolbarIcon(QStringLiteral("sidebar.trailing")));
    LiveText::toolTip(m_lang, m_inspector, QStringLiteral("toolbar.inspector"));
    m_inspector->setAutoRaise(true);
    // The button takes ownership of the effect; refreshInspectorToggle looks it up again to dim
    // the button.
    m_inspector->setGraphicsEffect(new QGraphicsOpacityEffect(m_inspector));
    // Flips the store's flag and nothing else. Moving to a section without an inspector disables
    // the button but leaves the flag as it was, so the choice is still there on return.
    connect(m_inspector, &QToolButton::clicked, this, [this] { m_store->input().setShowInspector(!m_store->showInspector()); });
    addWidget(m_inspector);
}

void MainToolbar::addLanguageButton() {
    LanguageManager* lang = m_lang;
    m_language = new QToolButton(this);
    m_language->setObjectName(QStringLiteral("toolbarLanguage"));
    LiveText::follow(lang, m_language, [this] {
        // The button names the language a click leads to, not the current one: "中" while the
        // interface is English, "EN" otherwise.
        const bool english = m_lang->language() == AppLanguage::english;
        m_language->setText(english ? QStringLiteral("中") : QStringLiteral("EN"));
        m_language->setToolTip(m_lang->t(QStringLiteral("toolbar.languageHelp")));
    });
    m_language->setFont(TextStyles::systemFont(11, QFont::Bold, TextStyles::Design::rounded));
    m_language->setMinimumWidth(18);
    m_language->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_language->setAutoRaise(true);
    // Queued, so the button has finished handling its click before the language changes.
    connect(m_language, &QToolButton::clicked, lang, &LanguageManager::toggle, Qt::QueuedConnection);
    // Where the toggle restarts the application, it would cut off a write the store has under way.
    const auto followBusy = [this] {
        // Disabled only when both conditions hold: outside an application bundle the button stays
        // usable during a write.
        m_language->setEnabled(!(LanguageManager::runsFromApplicationBundle() && m_store->isBusy()));
    };
    // Run once by hand, as the signal reports later changes but not the state at start.
    followBusy();
    connect(m_store, &RadaVuvod::isBusyChanged, m_language, followBusy);
    addWidget(m_language);
}

// The account button and its menu.
void MainToolbar::addAccountButton() {
    m_account = new QToolButton(this);
    m_account->setObjectName(QStringLiteral("toolbarAccount"));
    m_account->setPopupMode(QToolButton::InstantPopup);
    // The user name stands beside the icon, so this button departs from the toolbar's icon-only
    // style.
    m_account->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_account->setAutoRaise(true);
    m_accountMenu = new QMenu(m_account);
    m_accountMenu->setObjectName(QStringLiteral("accountMenu"));
    // The signal comes before the menu is on screen, so what opens is built from the state at that
    // moment, even if a change went by without one of the connected signals.
    connect(m_accountMenu, &QMenu::aboutToShow, this, &MainToolbar::rebuildAccountMenu);
    m_account->setMenu(m_accountMenu);
    addWidget(m_account);
}

void MainToolbar::buildActionsMenu() {
    QMenu* menu = m_actionsMenu;
    // Adds one entry. The key serves as both the translation key and the object name, which the
    // language callback in the constructor relies on; an entry added without it would lose its
    // text at the next language change.
    const auto add = [this, menu](const QString& key, auto&& handler, const QKeySequence& keys = {}) {
        QAction* a = menu->addAction(m_lang->t(key));
        a->setObjectName(key);
        // The menu bar's shortcut, shown here too; bound to the menu alone so the two never compete.
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QPointer<RadaVuvod> store(m_store);
    add(
        QStringLiteral("action.createVolume"), [store] { store->sheets()->present(Sheet::createVolume); },
        QKeySequence(Qt::CTRL | Qt::Key_N));
    add(QStringLiteral("action.labelLUN"), [store] { store->volumeActions()->openLabelLUNSheet({}); });
    add(QStringLiteral("action.configureSAN"), [store] { store->sheets()->present(Sheet::configureSAN); });
    add(QStringLiteral("action.setHostname"), [store] { store->sheets()->present(Sheet::setHostName); });
    menu->addSeparator();
    add(QStringLiteral("action.createUser"), [store] {
        // The section is switched before the sheet is raised, so the sheet comes up over the
        // directory section.
        store->input().setSelectedAsset(SANAsset::openDirectory);
        store->sheets()->present(Sheet::createUser);
    });
    add(QStringLiteral("action.createGroup"), [store] {
        store->input().setSelectedAsset(SANAsset::openDirectory);
        store->sheets()->present(Sheet::createGroup);
    });
    menu->addSeparator();
    QAction* start =
        add(QStringLiteral("action.startVolume"), [store] { store->volumeActions()->startSelectedOrFirstVolume(); });
    QAction* stop =
        add(QStringLiteral("action.stopVolume"), [store] { store->volumeActions()->stopSelectedOrFirstVolume(); });
    menu->addSeparator();
    QAction* refresh = add(
        QStringLiteral("action.refresh"), [store] { refreshAction(store); }, QKeySequence(Qt::CTRL | Qt::Key_R));
    // The same rules as the screens' own start, stop and refresh controls.
    const auto follow = [this, start, stop, refresh] {
        // The answer depends on the selection, the volumes and the busy state, which is why the
        // three signals connected below lead here.
        start->setEnabled(m_store->volumeActions()->canStartSelectedOrFirstVolume());
        stop->setEnabled(m_store->volumeActions()->canStopSelectedOrFirstVolume());
        refresh->setEnabled(!m_store->isBusy());
    };
    // Sets the first state; the signals cover what comes after.
    follow();
    for (auto signal : {&RadaVuvod::isBusyChanged, &RadaVuvod::volumesChanged, &RadaVuvod::inspectorSelectionChanged})
        connect(m_store, signal, this, follow);
}

// Static, with the pointer taken by value: the coroutine's frame holds its own guarded copy and
// nothing of the toolbar, so a refresh under way goes on if the toolbar is replaced.
QCoro::Task<> MainToolbar::refreshAction(QPointer<RadaVuvod> store) {
    if (!store)
        co_return;
    co_await store->refresh();
    // Checked again after the wait, as the store may be gone or the section changed by now. If the
    // user moved from the directory to the logs meanwhile, the directory isn't read.
    if (store && store->selectedAsset() == SANAsset::openDirectory)
        co_await store->directoryActions()->refreshDirectory();
}

void MainToolbar::refreshInspectorToggle() {
    const bool allowed = showsInspector(m_store->selectedAsset());
    m_inspector->setEnabled(allowed);
    // The opacity is set by hand along with the enabled state: 0.35 when the section has no
    // inspector, full otherwise.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_inspector->graphicsEffect()))
        effect->setOpacity(allowed ? 1.0 : 0.35);
}

void MainToolbar::refreshCard() {
    // One flag picks both the light and the caption, so the two can't contradict each other.
    const bool tools = m_store->toolchainAvailable();
    m_card->setValues(m_store->san().name, m_store->hostName(),
                      tools ? StatusLight::Kind::online : StatusLight::Kind::warning,
                      m_lang->t(tools ? QStringLiteral("status.local") : QStringLiteral("status.notReady")));
}

void MainToolbar::refreshAccountButton() {
    // A missing or destroyed session counts as not ready, which gives the plain key icon, an empty
    // name and the "not ready" tooltip.
    const bool ready = m_auth && m_auth->sudoReady();
    m_account->setText(m_auth ? m_auth->username() : QString());
    m_account->setIcon(
        toolbarIcon(ready ? QStringLiteral("person.badge.key.fill") : QStringLiteral("person.badge.key")));
    m_account->setToolTip(
        m_lang->t(ready ? QStringLiteral("account.loggedInReady") : QStringLiteral("account.loggedInNotReady")));
}

void MainToolbar::rebuildAccountMenu() {
    // Clearing deletes the old entries, which the menu owns, so no pointer to one of them may be
    // kept across a rebuild.
    m_accountMenu->clear();
    const bool tools = m_store->toolchainAvailable();
    const bool ready = m_auth && m_auth->sudoReady();
    const QFont body = TextStyles::font(TextStyles::Style::body);
    m_accountMenu->addAction(infoRow(m_accountMenu, QString(),
                                     m_auth ? m_auth->displayIdentity().render(m_lang->language()) : QString(), body,
                                     QStringLiteral("accountIdentity")));
    m_accountMenu->addAction(
        infoRow(m_accountMenu, tools ? QStringLiteral("bolt.fill") : QStringLiteral("exclamationmark.triangle"),
                m_lang->t(tools ? QStringLiteral("account.toolchainOK") : QStringLiteral("account.toolchainMissing")),
                body, QStringLiteral("accountToolchain")));
    m_accountMenu->addAction(infoRow(
        m_accountMenu, ready ? QStringLiteral("checkmark.shield.fill") : QStringLiteral("exclamationmark.shield"),
        m_lang->t(ready ? QStringLiteral("account.sudoReady") : QStringLiteral("account.sudoNotReady")), body,
        QStringLiteral("accountPrivileges")));
    // The row appears only once there is an operation to report; before that the privileges row is
    // followed directly by the separator.
    if (const auto message = m_store->lastOperationMessage())
        m_accountMenu->addAction(infoRow(m_accountMenu, QString(), message->summary().render(),
                                         TextStyles::font(TextStyles::Style::caption),
                                         QStringLiteral("accountLastOperation")));
    m_accountMenu->addSeparator();
    addLogoutAction(m_accountMenu, m_auth, m_lang);
}

QAction* MainToolbar::addLogoutAction(QMenu* menu, AuthSession* auth, LanguageManager* lang) {
    QAction* logout = menu->addAction(ControlText::literal(lang->t(QStringLiteral("action.logout"))));
    logout->setObjectName(QStringLiteral("action.logout"));
    // Queued: signing out replaces the window's content, this toolbar included.
    QObject::connect(
        logout, &QAction::triggered, logout,
        [session = QPointer<AuthSession>(auth)] {
            // The call arrives on a later pass of the event loop, by which time the session may
            // have been destroyed; the guarded pointer is then null and nothing happens.
            if (session)
                session->logout();
        },
        Qt::QueuedConnection);
    return logout;
}
