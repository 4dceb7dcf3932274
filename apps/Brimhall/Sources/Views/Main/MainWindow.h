// The main window: the sign-in screen while signed out, the main view while signed in; its content is rebuilt
// whenever the sign-in state changes. After each sign-in it asks for its default frame, which the shell gives it.
#pragma once

#include <QMainWindow>
#include <QPointer>

class AuthSession;
class ContentView;
class LanguageManager;
class RadaVuvod;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(RadaVuvod* store, AuthSession* auth, LanguageManager* lang, QWidget* parent = nullptr);

signals:
    // The content was replaced (sign-in or sign-out).
    void contentRebuilt();
    // The main view is in place after a sign-in and the window wants its default frame.
    void defaultFrameWanted();

private:
    ContentView* contentView() const;
    void rebuildContent();
    void updateTitle();

    RadaVuvod* m_store;
    QPointer<AuthSession> m_auth;
    LanguageManager* m_lang;
};
