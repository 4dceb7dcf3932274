// The application's manager of the local DNS service: the edited configuration, the installation of the service
// program as a launch daemon, starting, stopping and probing it.
#pragma once

#include "Services/DNSService.h"
#include "Services/DNSServiceProbe.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <qcoro/qcorotask.h>

class AuthSession;

// Lives on the main thread for the whole run.
class LiveDNSService : public DNSService {
    Q_OBJECT

public:
    static inline const QString label = QStringLiteral("local.kerrowby.TolvaneDNS");
    static inline const QString serviceTarget = QStringLiteral("system/local.kerrowby.TolvaneDNS");
    static inline const QString installedProgramFolder = QStringLiteral("/Library/Application Support/Tolvane/bin");
    static inline const QString installedConfigFolder = QStringLiteral("/Library/Application Support/Tolvane/dns");
    static inline const QString logFile = QStringLiteral("/Library/Logs/TolvaneDNS.log");

    // Creates the user's configuration folder and loads the configuration: the user's copy, else the installed
    // one, else the default (short blocking file work).
    explicit LiveDNSService(QObject* parent = nullptr);
    // Unloads what a start in progress loaded (see abandonStart).
    ~LiveDNSService() override;

    // Fixed locations. The user's file is a real path; the other three are the platform's names, mapped under
    // the system root where they are used.
    QString userConfigURL() const { return m_userConfigURL; }
    QString systemConfigURL() const { return m_systemConfigURL; }
    QString systemBinaryURL() const { return m_systemBinaryURL; }
    QString plistURL() const { return m_plistURL; }

    // Writes the configuration to the user's file only, and only settings the service can run with; raises
    // DNSFileError, whose text also becomes lastMessage.
    void saveConfig() override;
    // Save, install as root, (re)load the daemon, then watch it until it answers or is seen failing (with the
    // failure line it wrote to its log); a daemon that does not come up is unloaded again. Every outcome ends in
    // lastMessage, nothing is raised.
    QCoro::Task<void> start(AuthSession* auth) override;
    // For the session or the application going while a start runs: when the start may have loaded the daemon and
    // not yet decided about it, unloads it now (blocking, as root with the start's session) and ends that start.
    // Does nothing otherwise. A start that came up is left running, as the service is meant to.
    void abandonStart() override;
    // Unload the daemon, probe; every outcome ends in lastMessage, nothing is raised.
    QCoro::Task<void> stop(AuthSession* auth) override;
    // Sets isRunning from a fresh probe (a live TolvaneDNS job answering its zone's SOA on its port); touches
    // neither isBusy nor lastMessage.
    QCoro::Task<void> refreshStatus() override;

    // The launch-daemon property list, the same text at every start.
    QString plistXML() const;

    // Where the DNS service program is looked for, first to last: beside the executable, its libexec sibling, the
    // bundle's resources; the build tree's program only in debug builds.
    static QStringList bundledBinaryCandidates(const std::optional<QString>& executableFolder);
    // Where this manager looks for the program, first to last: the bundled candidates of this executable unless
    // another list was given.
    QStringList binaryCandidates() const;
    void setBinaryCandidates(QStringList candidates);

private:
    // The program to install, or the first candidate refused for its owner or mode.
    struct BinaryChoice {
        std::optional<QString> path;
        std::optional<QString> refused;
    };

    QCoro::Task<bool> probeRunning();
    // With a log offset, the findings carry the daemon's start-failure line written after it.
    QCoro::Task<DNSServiceProbe::Findings> probeService(std::optional<qint64> logOffset);
    BinaryChoice resolveBundledBinary() const;
    QCoro::Task<void> installFiles(QString binary, AuthSession* auth);
    QCoro::Task<void> bootstrapDaemon(AuthSession* auth);
    QCoro::Task<void> bootoutDaemon(AuthSession* auth);

    QString m_userConfigURL;
    QString m_systemConfigURL;
    QString m_systemBinaryURL;
    QString m_plistURL;
    std::optional<QStringList> m_binaryCandidates;
    quint64 m_startGeneration = 0;
    bool m_startMayHaveLoaded = false;
    QPointer<AuthSession> m_startAuth;
};
