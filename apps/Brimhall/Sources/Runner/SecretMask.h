// Hides every secret of one operation in the texts it hands on: error messages, status lines, logs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class SudoCredentials;

class SecretMask {
public:
    SecretMask() = default;
    explicit SecretMask(const QStringList& secrets);
    // The kept password (the one sudo is given) and the given secrets.
    explicit SecretMask(const SudoCredentials* auth, const QStringList& secrets = {});
    SecretMask(SecretMask&& other) noexcept = default;
    SecretMask& operator=(SecretMask&& other) noexcept;
    SecretMask(const SecretMask&) = delete;
    SecretMask& operator=(const SecretMask&) = delete;
    ~SecretMask();

    // Empty secrets are ignored; the mask keeps copies of its own, wiped when it goes.
    void add(const QString& secret);
    void addUtf8(const QByteArray& secret);

    // Every stretch of the text that any occurrence of a secret covers, however short the secret, becomes one
    // mask; overlapping or adjacent occurrences leave no piece of either readable.
    QString apply(const QString& text) const;

    static QString maskText();

private:
    void wipeAll();

    QStringList m_secrets;
};
