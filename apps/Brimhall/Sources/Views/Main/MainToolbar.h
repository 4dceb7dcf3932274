// The main window's toolbar: Add, the Actions menu, the busy indicator, the inspector and language toggles, the
// SAN status card in the centre and the account menu. Every command raises a store flag or runs a store action.
#pragma once

#include <QPointer>
#include <QToolBar>
#include <qcoro/qcorotask.h>

class AuthSession;
class LanguageManager;
class RadaVuvod;
class QMenu;
class QToolButton;
class ToolbarSANStatusCard;

class MainToolbar : public QToolBar {
    Q_OBJECT
public:
    MainToolbar(RadaVuvod* store, AuthSession* auth, LanguageManager* lang, QWidget* parent = nullptr);

    // The account menu's entries, rebuilt from the session and the store (each time it opens, too).
    void rebuildAccountMenu();

    // The sign-out item of the menu bar and the account menu, added to `menu`.
    static QAction* addLogoutAction(QMenu* menu, AuthSession* auth, LanguageManager* lang);

    // Refresh: the SAN data, then the users and groups when that section is shown.
    static QCoro::Task<> refreshAction(QPointer<RadaVuvod> store);

private:
    void addActionButtons();
    void addInspectorToggle();
    void addLanguageButton();
    void addAccountButton();
    void buildActionsMenu();
    void refreshInspectorToggle();
    void refreshCard();
    void refreshAccountButton();

    RadaVuvod* m_store;
    QPointer<AuthSession> m_auth;
    LanguageManager* m_lang;
    QToolButton* m_add = nullptr;
    QToolButton* m_actions = nullptr;
    QAction* m_busyAction = nullptr;
    QToolButton* m_inspector = nullptr;
    QToolButton* m_language = nullptr;
    QToolButton* m_account = nullptr;
    QMenu* m_actionsMenu = nullptr;
    QMenu* m_accountMenu = nullptr;
    ToolbarSANStatusCard* m_card = nullptr;
};
