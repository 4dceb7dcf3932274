// The main window: the sign-in screen while signed out, the main view while signed in; its content is rebuilt
// whenever the sign-in state changes, and framed by the delegate after each sign-in.
#pragma once

#include <QMainWindow>
#include <QPointer>

class AuthSession;
class ContentView;
class DNSService;
class LanguageManager;
class LoginView;
class RadaVuvod;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(RadaVuvod* store, AuthSession* auth, DNSService* dns, LanguageManager* lang, QWidget* parent = nullptr);

    LoginView* loginView() const;
    ContentView* contentView() const;

signals:
    // The content was replaced (sign-in or sign-out).
    void contentRebuilt();

private:
    void rebuildContent();
    void updateTitle();

    RadaVuvod* m_store;
    QPointer<AuthSession> m_auth;
    DNSService* m_dns;
    LanguageManager* m_lang;
};
