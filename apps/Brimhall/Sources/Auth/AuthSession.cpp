#include "Auth/AuthSession.h"

#include "Platform/LocalDirectory.h"
#include "Platform/PlatformError.h"
#include "Platform/SecureMemory.h"
#include "Platform/SystemRoot.h"
#include "Platform/UserAccount.h"
#include "Runner/DsclScript.h"
#include "Runner/ProcessTimeout.h"
#include "Runner/SecretMask.h"

#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <qcoro/qcorofuture.h>

namespace {

// The session's own commands have no limit of their own; this bound only keeps a hung tool from freezing
// the main thread for good.
constexpr double kSessionCommandLimit = 30.0;

} // namespace

UiText AuthError::message() const {
    switch (kind) {
    case Kind::invalidCredentials:
        return UiText("auth.error.signInFailed", detail);
    case Kind::sudoPrimeFailed:
        return UiText("auth.error.sudoPrimeFailed", detail);
    }
    return {};
}

AuthSession::AuthSession(QObject* parent, AdminCheck adminCheck)
    : SudoCredentials(parent), m_username(Platform::currentUserName()), m_fullName(Platform::currentUserFullName()) {
    if (adminCheck == AdminCheck::atCreation)
        startAdminCheck();
}

void AuthSession::startAdminCheck() {
    if (m_adminCheckStarted)
        return;
    m_adminCheckStarted = true;
    // `id` runs off the main thread, so no tool holds up the sign-in window; a sign-in waits for its answer.
    m_adminCheck = QtConcurrent::run(&AuthSession::checkIsAdmin, m_username);
    m_adminCheck.then(this, [this](bool admin) {
        // Told even when the answer is the "no" assumed meanwhile: that it is known is news too.
        m_adminKnown = true;
        m_isAdminUser = admin;
        emit isAdminUserChanged(admin);
    });
}

void AuthSession::setIsAdminUser(bool value) {
    if (m_isAdminUser == value)
        return;
    m_isAdminUser = value;
    emit isAdminUserChanged(value);
}

AuthSession::~AuthSession() {
    clearSecrets();
}

UiText AuthSession::formatIdentity(const QString& fullName, const QString& username) {
    if (fullName.isEmpty())
        return UiText::raw(username);
    // Brackets of the interface language: full-width in Chinese, ASCII in English.
    return UiText("auth.identity", fullName, username);
}

UiText AuthSession::displayIdentity() const {
    return formatIdentity(m_fullName, m_username);
}

std::optional<QByteArray> AuthSession::sudoPasswordCopy() const {
    if (!m_sudoPassword)
        return std::nullopt;
    // A buffer of its own, so wiping either side never touches the other.
    return QByteArray(m_sudoPassword->constData(), m_sudoPassword->size());
}

void AuthSession::setIsAuthenticated(bool value) {
    if (m_isAuthenticated == value)
        return;
    m_isAuthenticated = value;
    emit isAuthenticatedChanged(value);
}

void AuthSession::setSudoReady(bool value) {
    if (m_sudoReady == value)
        return;
    m_sudoReady = value;
    emit sudoReadyChanged(value);
}

void AuthSession::setLastError(const std::optional<UiText>& value) {
    if (m_lastError == value)
        return;
    m_lastError = value;
    emit lastErrorChanged();
}

QCoro::Task<void> AuthSession::login(QString password) {
    setLastError(std::nullopt);
    const QString user = m_username;
    if (password.isEmpty()) {
        setLastError(UiText("auth.error.passwordMissing"));
        co_return;
    }
    QPointer<AuthSession> self(this);
    startAdminCheck();
    QFuture<bool> adminCheck = m_adminCheck;
    const bool admin = co_await adminCheck;
    if (!self)
        co_return;
    setIsAdminUser(admin);
    if (!admin) {
        setLastError(UiText("auth.error.notAdmin", user));
        co_return;
    }

    QByteArray secret = password.toUtf8();
    // Futures held in variables: g++ 12 destroys a capturing lambda inside a co_await expression twice.
    QFuture<std::optional<UiText>> verifying = QtConcurrent::run([user, secret]() -> std::optional<UiText> {
        try {
            verifyPassword(user, secret);
            return std::nullopt;
        } catch (...) {
            return describeError(std::current_exception());
        }
    });
    const std::optional<UiText> verifyFailure = co_await verifying;
    if (!self) {
        Platform::wipe(secret);
        co_return;
    }
    if (verifyFailure) {
        Platform::wipe(secret);
        setIsAuthenticated(false);
        setSudoReady(false);
        clearSecrets();
        setLastError(verifyFailure);
        co_return;
    }

    clearSecrets();
    m_sudoPassword = QByteArray(secret.constData(), secret.size());
    QFuture<std::optional<UiText>> priming = QtConcurrent::run([secret]() -> std::optional<UiText> {
        try {
            primeSudoCache(secret);
            return std::nullopt;
        } catch (...) {
            return describeError(std::current_exception());
        }
    });
    const std::optional<UiText> primeFailure = co_await priming;
    Platform::wipe(secret); // the copies the checks were handed share this buffer
    if (!self)
        co_return;
    // No re-priming follows: every root run passes "-k" and gives sudo the password itself, so nothing ever
    // reads the credential cache this leaves, which sign-out removes.
    if (!primeFailure) {
        setSudoReady(true);
        setIsAuthenticated(true);
    } else {
        setSudoReady(false);
        setIsAuthenticated(true);
        setLastError(primeFailure);
    }
}

void AuthSession::logout() {
    emit signingOut();
    clearSecrets();
    // sudo may take long to answer; the window never waits for it. Nothing reads its cache anyway: every root
    // run passes "-k".
    const QString sudo = Platform::systemPath(QStringLiteral("/usr/bin/sudo"));
    (void)QtConcurrent::run([sudo] { ProcessTimeout::run(sudo, {QStringLiteral("-k")}, kSessionCommandLimit); });
    setIsAuthenticated(false);
    setSudoReady(false);
    setLastError(std::nullopt);
}

void AuthSession::clearSecrets() {
    if (!m_sudoPassword)
        return;
    Platform::wipe(*m_sudoPassword); // in place, never a detached copy
    m_sudoPassword.reset();
}

bool AuthSession::checkIsAdmin(const QString& username) {
    const ProcessTimeout::Result r = ProcessTimeout::run(Platform::systemPath(QStringLiteral("/usr/bin/id")),
                                                         {QStringLiteral("-Gn"), username}, kSessionCommandLimit);
    if (r.exitCode == -1)
        return false;
    static const QRegularExpression separators(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return r.stdoutText.split(separators, Qt::SkipEmptyParts).contains(QStringLiteral("admin"));
}

std::optional<UiText> AuthSession::dsclAuthOnly(const QString& username, const QByteArray& password) {
    const UiText wrongPassword("auth.error.wrongPassword");
    SecretMask mask;
    QString passwordText = QString::fromUtf8(password);
    for (const QString& form : DsclScript::secretForms(passwordText))
        mask.add(form);
    // Started without a command, dscl reads it from standard input: the password stands in no argument vector.
    std::optional<QByteArray> input = DsclScript::script({{QStringLiteral("authonly"), username, passwordText}});
    Platform::wipe(passwordText);
    if (!input)
        return wrongPassword; // a line break: no account's password, and dscl could not be handed it
    ProcessTimeout::Result r = ProcessTimeout::run(Platform::systemPath(QStringLiteral("/usr/bin/dscl")),
                                                   {QStringLiteral("/Local/Default")}, kSessionCommandLimit, input);
    DsclScript::failOnReportedError(r);
    Platform::wipe(*input);
    if (r.exitCode == -1)
        return UiText("auth.error.unverifiable", r.stderrText);
    if (r.exitCode == 0)
        return std::nullopt;
    const QString text = mask.apply(r.stderrText);
    if (text.isEmpty() || text.contains(QLatin1String("eDSAuthFailed"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("Authentication"), Qt::CaseInsensitive))
        return wrongPassword;
    return UiText::raw(text);
}

void AuthSession::verifyPassword(const QString& username, const QByteArray& password) {
    std::optional<UiText> localFailure;
    // Where there is no local directory, its check did not run and has nothing to tell the user.
    if (Platform::hasLocalDirectory()) {
        try {
            Platform::verifyLocalPassword(username, password);
            return;
        } catch (...) {
            localFailure = describeError(std::current_exception());
        }
    }
    const std::optional<UiText> dsclFailure = dsclAuthOnly(username, password);
    if (!dsclFailure)
        return;
    if (localFailure)
        throw AuthError::invalidCredentials(UiText("auth.error.bothChecks", *localFailure, *dsclFailure));
    throw AuthError::invalidCredentials(UiText("auth.error.directoryCheck", *dsclFailure));
}

void AuthSession::primeSudoCache(const QByteArray& password) {
    QByteArray input(password.size() + 1, Qt::Uninitialized);
    std::memcpy(input.data(), password.constData(), size_t(password.size()));
    input[password.size()] = '\n';
    const ProcessTimeout::Result r =
        ProcessTimeout::run(Platform::systemPath(QStringLiteral("/usr/bin/sudo")),
                            {QStringLiteral("-S"), QStringLiteral("-v")}, kSessionCommandLimit, input);
    Platform::wipe(input);
    if (r.exitCode == -1)
        throw Platform::PlatformError(r.stderrText);
    if (r.exitCode == 0)
        return;
    SecretMask mask;
    mask.addUtf8(password);
    const QString text = mask.apply(r.stderrText);
    throw AuthError::sudoPrimeFailed(!text.isEmpty() ? UiText::raw(text) : UiText("auth.error.sudoExit", r.exitCode));
}
