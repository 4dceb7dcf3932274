// The local DNS service as the application drives it: its edited configuration, starting, stopping and probing it.
// The live one (LiveDNSService) installs the service program as a launch daemon; a fake stands in for it in tests.
#pragma once

#include "Localization/LocalizedError.h"

#include <DNSServiceConfig.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <qcoro/qcorotask.h>

class AuthSession;

// A file of the DNS configuration could not be written (or a staged file of the installation), or the settings
// were refused before writing; the text is the system's own description or the refusal.
class DNSFileError : public LocalizedError {
public:
    explicit DNSFileError(const QString& systemDescription) : description(UiText::raw(systemDescription)) {}
    explicit DNSFileError(UiText description) : description(std::move(description)) {}
    UiText message() const override { return description; }

    UiText description;
};

// Lives on the main thread for the whole run; every property is read and written there.
class DNSService : public QObject {
    Q_OBJECT
    Q_PROPERTY(dns::DNSServiceConfig config READ config WRITE setConfig NOTIFY configChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(std::optional<UiText> lastMessage READ lastMessage NOTIFY lastMessageChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)

public:
    using QObject::QObject;

    const dns::DNSServiceConfig& config() const { return m_config; }
    void setConfig(const dns::DNSServiceConfig& config);
    bool isRunning() const { return m_isRunning; }
    std::optional<UiText> lastMessage() const { return m_lastMessage; }
    bool isBusy() const { return m_isBusy; }

    // Writes the configuration to the user's file only, and only settings the service can run with; raises
    // DNSFileError, whose text also becomes lastMessage.
    virtual void saveConfig() = 0;
    // Save, install as root, (re)load the daemon, then watch it until it answers or is seen failing; a daemon that
    // does not come up is unloaded again. Every outcome ends in lastMessage, nothing is raised.
    virtual QCoro::Task<void> start(AuthSession* auth) = 0;
    // For the session or the application going while a start runs: when the start may have loaded the daemon and
    // not yet decided about it, unloads it now and ends that start. Does nothing otherwise.
    virtual void abandonStart() = 0;
    // Unload the daemon, probe; every outcome ends in lastMessage, nothing is raised.
    virtual QCoro::Task<void> stop(AuthSession* auth) = 0;
    // Sets isRunning from a fresh probe; touches neither isBusy nor lastMessage.
    virtual QCoro::Task<void> refreshStatus() = 0;

signals:
    void configChanged();
    void isRunningChanged(bool value);
    void lastMessageChanged();
    void isBusyChanged(bool value);

protected:
    void setIsRunning(bool value);
    void setLastMessage(const std::optional<UiText>& value);
    void setIsBusy(bool value);

    dns::DNSServiceConfig m_config;

private:
    bool m_isRunning = false;
    std::optional<UiText> m_lastMessage;
    bool m_isBusy = false;
};
