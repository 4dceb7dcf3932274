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

    QToolButton* addButton() const { return m_add; }
    QToolButton* actionsButton() const { return m_actions; }
    QToolButton* inspectorButton() const { return m_inspector; }
    QToolButton* languageButton() const { return m_language; }
    QToolButton* accountButton() const { return m_account; }
    QMenu* actionsMenu() const { return m_actionsMenu; }
    QMenu* accountMenu() const { return m_accountMenu; }
    ToolbarSANStatusCard* statusCard() const { return m_card; }
    bool busyIndicatorShown() const;
    // Opacity the inspector toggle is drawn at (0.35 while disabled).
    qreal inspectorOpacity() const;

    // The account menu's entries, rebuilt from the session and the store (each time it opens, too).
    void rebuildAccountMenu();

    // Refresh: the SAN data, then the users and groups when that section is shown.
    static QCoro::Task<> refreshAction(QPointer<RadaVuvod> store);

private:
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
