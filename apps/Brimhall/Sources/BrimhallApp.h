// The application's root: owns the store, the session and the language manager for the whole run, the main, help
// and settings windows, and the menu commands with their shortcuts.
#pragma once

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

class AppDelegate;
class AuthSession;
class DNSService;
class HelpWindow;
class LanguageManager;
class MainWindow;
class QAction;

class QMenu;
class QTimer;
class RadaVuvod;
class SettingsWindow;

class BrimhallApp : public QObject {
    Q_OBJECT
public:
    // Sets the application's names, the appearance override and the icon theme; call once after the
    // QApplication exists and before anything reads the settings.
    static void configureApplication();
    // The program entry: runs the application until it quits.
    static int run(int argc, char** argv);

    // Makes the delegate, the language manager and the state objects (store, session, DNS service manager), in that
    // order, and the main window.
    explicit BrimhallApp(QObject* parent = nullptr);
    ~BrimhallApp() override;

    // Shows the main window and finishes launching.
    void launch();

    RadaVuvod* store() const { return m_store; }
    AuthSession* auth() const { return m_auth; }
    DNSService* dns() const { return m_dns; }
    LanguageManager* language() const { return m_language; }
    AppDelegate* delegate() const { return m_delegate; }
    MainWindow* mainWindow() const { return m_mainWindow; }
    HelpWindow* helpWindow() const;
    SettingsWindow* settingsWindow() const;

    // Opens the one help window, or brings it forward.
    void openHelpWindow();
    void openSettingsWindow();

    // A menu command by its object name (the title key, or "menu.help", "menu.settings", "menu.quit").
    QAction* menuAction(const QString& name) const;
    QList<QAction*> menuActions() const;

    // The one way the application ends (Quit, closing the main window, SIGTERM, SIGINT, SIGHUP): a write still
    // running is let finish first while the finishing sheet names it; readyToQuit follows. It may be asked again at
    // any time, also while sign-out waits for the writes or a sheet is open: the application then ends when the
    // writes end.
    void requestQuit();
    // The finishing sheet while one is shown.
    QDialog* finishingWindow() const { return m_finishing.data(); }
    // How long a running write may take to finish before its tools are ended, how long it then has to end, and how
    // long the sheet shows the writes that did not finish before the application ends. Tests shorten them.
    static void setFinishingLimits(std::chrono::milliseconds finish, std::chrono::milliseconds undo,
                                   std::chrono::milliseconds report = std::chrono::milliseconds(4000));

signals:
    // Nothing is left to finish: the application may end now.
    void readyToQuit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Ending { quit, signOut };
    // The one wait for the unfinished writes, shared by quitting and signing out; its sheet follows what runs.
    void beginWait(Ending ending);
    void updateFinishing();
    // Every write has ended (or the limits passed): any that failed are shown for a moment, then the wait ends.
    void writesEnded();
    void endWait();
    // Runs a local event loop until the wait ends. Returns at once when nothing is unfinished.
    void finishWritesBeforeSignOut();
    void buildMenus();
    void updateMenuStates();

    AppDelegate* m_delegate;
    LanguageManager* m_language;
    AuthSession* m_auth;
    DNSService* m_dns;
    // Its DNS part drives `m_dns` as `m_auth`: made after them, deleted before them.
    RadaVuvod* m_store;
    MainWindow* m_mainWindow;
    QPointer<HelpWindow> m_helpWindow;
    QPointer<SettingsWindow> m_settingsWindow;
    // Items enabled only while signed in.
    QList<QAction*> m_sessionActions;
    // Start and stop: also off while the store is busy.
    QList<QAction*> m_volumeRunActions;
    QAction* m_inspectorAction = nullptr;
    QPointer<QDialog> m_finishing;
    bool m_waiting = false;
    bool m_quitRequested = false;
    bool m_toolsEnded = false;
    Ending m_ending = Ending::quit;
    QTimer* m_limit = nullptr;
};
