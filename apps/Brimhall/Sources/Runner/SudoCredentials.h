// What a run as root needs of whoever signed in: whether they did, whether sudo is primed, and the password sudo is
// given. The session provides it; the runner knows nothing more of the session.
#pragma once

#include <QByteArray>
#include <QObject>
#include <optional>

// A QObject so that a run that waits can tell whether the credentials outlived the wait (QPointer).
class SudoCredentials : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isAuthenticated() const = 0;
    virtual bool sudoReady() const = 0;
    // A private copy of the kept password bytes, or none. The caller wipes it (Platform::wipe) when done.
    virtual std::optional<QByteArray> sudoPasswordCopy() const = 0;
};
