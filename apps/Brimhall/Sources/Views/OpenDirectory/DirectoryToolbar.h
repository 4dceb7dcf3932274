// The controls of the Users & Groups header: the users/groups switch, search, the directory administrator's
// sign-in state (or the button to sign in), Refresh, the directory menu and Create. It reads the store for the
// sign-in state and forwards the user's acts to it.
#pragma once

#include <QWidget>

class FilterChipBar;
class LanguageManager;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class RadaVuvod;

// The two panes of the screen.
enum class DirectoryPane { users, groups };

class DirectoryToolbar : public QWidget {
    Q_OBJECT
public:
    DirectoryToolbar(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // The pane shown: the switch shows it and Create creates its kind.
    void setPane(DirectoryPane pane);
    // The sign-in state, the offers and the menu as the store holds them now.
    void update();
    void retranslate();

    FilterChipBar* paneSwitch() const { return m_paneSwitch; }
    QLineEdit* searchField() const { return m_search; }
    QWidget* authLabel() const { return m_authLabel; }
    QPushButton* authButton() const { return m_authButton; }
    QToolButton* refreshButton() const { return m_refresh; }
    QToolButton* createButton() const { return m_create; }
    QMenu* directoryMenu() const { return m_menu; }

signals:
    void paneChosen(DirectoryPane pane);
    void searchChanged(const QString& text);

private:
    RadaVuvod* m_store;
    LanguageManager* m_lang;
    DirectoryPane m_pane = DirectoryPane::users;

    FilterChipBar* m_paneSwitch = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_authLabel = nullptr;
    QLabel* m_authAccount = nullptr;
    QPushButton* m_authButton = nullptr;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QToolButton* m_create = nullptr;
};
