/*
 * Keeps private copies of secrets and blots out in a text whatever they cover. The constructors
 * that take secrets and addUtf8 all feed add, which drops empty and repeated values; apply only
 * reads that list. The copies are wiped on destruction and before a move assignment replaces them.
 */
#include "Runner/SecretMask.h"

#include "Platform/SecureMemory.h"
#include "Runner/SudoCredentials.h"

#include <vector>

SecretMask::SecretMask(const QStringList& secrets) {
    for (const QString& secret : secrets)
        add(secret);
}

SecretMask::SecretMask(const SudoCredentials* auth, const QStringList& secrets) : SecretMask(secrets) {
    if (!auth)
        return;
    if (std::optional<QByteArray> kept = auth->sudoPasswordCopy()) {
        addUtf8(*kept);
        Platform::wipe(*kept);
    }
}

SecretMask& SecretMask::operator=(SecretMask&& other) noexcept {
    if (this != &other) {
        // Wiped before the move, since the old strings are out of reach once the list is replaced.
        wipeAll();
        m_secrets = std::move(other.m_secrets);
    }
    return *this;
}

SecretMask::~SecretMask() {
    wipeAll();
}

void SecretMask::wipeAll() {
    for (QString& secret : m_secrets)
        Platform::wipe(secret);
    m_secrets.clear();
}

void SecretMask::add(const QString& secret) {
    if (secret.isEmpty() || m_secrets.contains(secret))
        return;
    // A buffer of its own: wiping it later must not touch the caller's copy.
    m_secrets.append(QString(secret.constData(), secret.size()));
}

void SecretMask::addUtf8(const QByteArray& secret) {
    QString text = QString::fromUtf8(secret);
    add(text);
    Platform::wipe(text);
}

QString SecretMask::maskText() {
    return QStringLiteral("********");
}

QString SecretMask::apply(const QString& text) const {
    // Coverage is marked on the original text first, so an inserted mask is never searched for
    // secrets.
    std::vector<bool> covered(size_t(text.size()), false);
    bool any = false;
    for (const QString& secret : m_secrets) {
        // Stepping by one finds overlapping matches: "aba" in "ababa" matches at 0 and 2, covering
        // all five characters, which then become one mask.
        for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + 1)) {
            std::fill(covered.begin() + at, covered.begin() + at + secret.size(), true);
            any = true;
        }
    }
    if (!any)
        return text;
    QString masked;
    masked.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!covered[size_t(i)])
            masked += text[i];
        else if (i == 0 || !covered[size_t(i - 1)])
            masked += maskText();
    }
    return masked;
}
