// The settings window: the settings form while signed in, the sign-in request otherwise; fixed in size and rebuilt
// when the language or the sign-in state changes.
#pragma once

#include <QPointer>
#include <QWidget>

class AuthSession;
class LanguageManager;
class RadaVuvod;
class SettingsView;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(RadaVuvod* store, AuthSession* auth, LanguageManager* lang, QWidget* parent = nullptr);

    SettingsView* settingsView() const { return m_view; } // null while signed out
    QWidget* content() const { return m_content; }

    // "Tolvane Settings" or "Tolvane 设置".
    static QString titleFor(LanguageManager* lang);

private:
    void rebuild();

    RadaVuvod* m_store;
    QPointer<AuthSession> m_auth;
    LanguageManager* m_lang;
    QWidget* m_content = nullptr;
    SettingsView* m_view = nullptr;
};
