// The work behind the DNS pane: the settings as the fields show them, the records, the zone seeded from the SAN,
// and starting, stopping and probing the service through its manager. The pane shows the manager's state and
// forwards what the user does here.
#pragma once

#include "Localization/UiText.h"
#include "Models/ComputerModel.h"

#include <DNSServiceConfig.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class DNSService;
class LanguageManager;
class OperationRunner;
class RadaVuvod;

class DNSActions : public QObject {
    Q_OBJECT
public:
    // Starts and stops the service as the session `runner` is bound to; the manager outlives the actions.
    DNSActions(const RadaVuvod& store, OperationRunner& runner, DNSService& dns, LanguageManager& lang,
               QObject* parent);

    // The manager's state as the pane shows it; configChanged and stateChanged say when it moved.
    bool isRunning() const;
    bool isBusy() const;
    std::optional<UiText> lastMessage() const;
    // The manager's configuration.
    const dns::DNSServiceConfig& config() const;

    // The pane appears: a fresh probe, then the zone seeded from the SAN when it is still the default one. It runs
    // on after the pane has gone: the probe still lands in the manager and the seeding still happens.
    void appear();
    void refreshStatus();
    void start();
    void stop();
    // A running service is stopped first; whatever the stop did, the start follows.
    void restart();
    // Writes the user's copy; a failure is on the manager's status line and the edit stays for the next save.
    void save();

    // Each keystroke writes through to the manager's configuration; nothing is saved.
    void setDomain(const QString& text);
    void setListenAddress(const QString& text);
    QString portText() const;
    // Only a whole decimal number of 0...65535 is stored; any other text leaves the port as it was.
    void setPortText(const QString& text);
    QString ttlText() const;
    void setTtlText(const QString& text);
    QString forwardersText() const;
    // Split at commas, each trimmed; empty pieces are dropped.
    void setForwardersText(const QString& text);
    // The localisation key of what keeps the settings from being saved or started, the port as the field reads it
    // included; none when they are sound.
    std::optional<QString> settingsProblem(const QString& portFieldText) const;

    // Each record change is saved at once.
    std::optional<dns::DNSRecord> record(const dns::Uuid& id) const;
    void addRecord(const dns::DNSRecord& record);
    void replaceRecord(const dns::DNSRecord& record);
    void deleteRecord(const dns::Uuid& id);

    // The records the administrator made: all but the untouched sample. Filling from the SAN asks before it
    // replaces any.
    qsizetype ownRecordCount() const;
    qsizetype recordCount() const;
    // Fills a zone still on the default domain (or, forced, replaces the zone) from the host name and the computer
    // list, then saves. Unforced, only the untouched sample record is dropped.
    void seedFromSAN(bool force);

    // The address the zone's records point at: this Mac's own, else a controller's, else the loopback.
    static QString guessMetadataIP(const QString& hostName, const QList<XsanComputer>& computers);
    // A whole-text decimal integer within 0...max ("+" allowed, "-" only with zero); none otherwise.
    static std::optional<quint64> parseDecimal(const QString& text, quint64 max);

signals:
    void configChanged();
    // Running, busy or the status line changed.
    void stateChanged();

private:
    void writeConfig(const std::function<void(dns::DNSServiceConfig&)>& change);

    const RadaVuvod& m_store;
    QPointer<OperationRunner> m_runner;
    DNSService& m_dns;
    LanguageManager& m_lang;
};
