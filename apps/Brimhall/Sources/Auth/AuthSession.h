// The signed-in state of the local administrator: password check, sudo's priming, kept password for sudo.
#pragma once

#include "Localization/LocalizedError.h"
#include "Runner/SudoCredentials.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The error of the sign-in's password checks and of sudo's priming.
class AuthError : public LocalizedError {
public:
    enum class Kind { invalidCredentials, sudoPrimeFailed };

    AuthError(Kind kind, UiText detail) : kind(kind), detail(std::move(detail)) {}
    static AuthError invalidCredentials(const UiText& detail) { return {Kind::invalidCredentials, detail}; }
    static AuthError sudoPrimeFailed(const UiText& detail) { return {Kind::sudoPrimeFailed, detail}; }

    UiText message() const override;

    Kind kind;
    UiText detail;
};

// Lives on the main thread for the whole run; every property is read and written there.
class AuthSession : public SudoCredentials {
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
    Q_PROPERTY(bool sudoReady READ sudoReady NOTIFY sudoReadyChanged)
    Q_PROPERTY(QString username READ username NOTIFY usernameChanged)
    Q_PROPERTY(QString fullName READ fullName NOTIFY fullNameChanged)
    Q_PROPERTY(bool isAdminUser READ isAdminUser NOTIFY isAdminUserChanged)
    Q_PROPERTY(std::optional<UiText> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(UiText displayIdentity READ displayIdentity NOTIFY displayIdentityChanged)

public:
    // Reads the current user's names and runs the admin-group check (a short blocking command).
    // When the admin-group check starts: at creation, or at `startAdminCheck()` (the application starts it once its
    // first window is on screen, so no tool runs before then). A sign-in starts it in any case and waits for it.
    enum class AdminCheck { atCreation, onRequest };
    explicit AuthSession(QObject* parent = nullptr, AdminCheck adminCheck = AdminCheck::atCreation);
    void startAdminCheck();
    ~AuthSession() override;

    bool isAuthenticated() const override { return m_isAuthenticated; }
    bool sudoReady() const override { return m_sudoReady; }
    QString username() const { return m_username; }
    QString fullName() const { return m_fullName; }
    // False until `id` has answered, which it does off the main thread soon after creation.
    bool isAdminUser() const { return m_isAdminUser; }
    // `id` has answered; until then isAdminUser() is false.
    bool isAdminUserKnown() const { return m_adminKnown; }
    std::optional<UiText> lastError() const { return m_lastError; }
    // "Full Name（short）", or the short name alone when there is no full name.
    UiText displayIdentity() const;
    static UiText formatIdentity(const QString& fullName, const QString& username);

    // Never throws; the outcome is the change of the properties.
    QCoro::Task<void> login(QString password);
    // Announces the sign-out (signingOut, while the password is still kept, for what must be undone as root before
    // it goes), zeroes the kept password and starts "sudo -k" in the background; returns then.
    void logout();

    std::optional<QByteArray> sudoPasswordCopy() const override;
    bool hasKeptPassword() const { return m_sudoPassword.has_value(); }

signals:
    void signingOut();
    void isAuthenticatedChanged(bool value);
    void sudoReadyChanged(bool value);
    void usernameChanged(const QString& value);
    void fullNameChanged(const QString& value);
    void isAdminUserChanged(bool value);
    void lastErrorChanged();
    void displayIdentityChanged();

private:
    void setIsAuthenticated(bool value);
    void setSudoReady(bool value);
    void setLastError(const std::optional<UiText>& value);
    void clearSecrets();

    static bool checkIsAdmin(const QString& username);
    void setIsAdminUser(bool value);
    static std::optional<UiText> dsclAuthOnly(const QString& username, const QByteArray& password);
    static void verifyPassword(const QString& username, const QByteArray& password);
    static void primeSudoCache(const QByteArray& password);

    bool m_isAuthenticated = false;
    bool m_sudoReady = false;
    QString m_username;
    QString m_fullName;
    bool m_isAdminUser = false;
    QFuture<bool> m_adminCheck;
    bool m_adminCheckStarted = false;
    bool m_adminKnown = false;
    std::optional<UiText> m_lastError;
    std::optional<QByteArray> m_sudoPassword; // a buffer of its own, shared with no copy
};
