// The sign-in screen shown while the administrator session is signed out: who is signed in to the desktop, the
// login password, the session's verdict, over the animated backdrop.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AuthSession;
class LanguageManager;
class QLabel;
class QLineEdit;
class BorderedButton;

class LoginView : public QWidget {
    Q_OBJECT
public:
    LoginView(AuthSession* auth, LanguageManager* lang, QWidget* parent = nullptr);

    bool isBusy() const { return m_isBusy; }
    QSize minimumSizeHint() const override;

    // Both triggers (the button and Return) start this; a second call while one runs does nothing.
    QCoro::Task<> submit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeBrandHeader();
    QWidget* makeCard();
    void refreshFromSession();
    void setBusy(bool busy);

    QWidget* m_backdrop = nullptr;
    QPointer<AuthSession> m_auth;
    LanguageManager* m_lang;
    bool m_isBusy = false;

    QLineEdit* m_password = nullptr;
    class PasswordBox* m_passwordBox = nullptr;
    class ProminentButton* m_submit = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QLabel* m_identity = nullptr;
    QLabel* m_adminStatus = nullptr;
    class SymbolImage* m_adminSymbol = nullptr;
};
