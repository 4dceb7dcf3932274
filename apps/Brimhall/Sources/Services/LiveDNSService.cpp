#include "Services/LiveDNSService.h"

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Localization/LocalizedError.h"
#include "Platform/SystemRoot.h"
#include "Runner/PrivilegedRunner.h"
#include "Services/DNSServiceProbe.h"
#include "Services/DNSServiceValidation.h"

#include <DNSConfigIO.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using PrivilegedRunner::RunnerError;

namespace {

const QString kLaunchctl = QStringLiteral("/bin/launchctl");

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString systemErrorText(int error, const QString& path) {
    return QString::fromLocal8Bit(
        std::system_error(error, std::generic_category(), QFile::encodeName(path).toStdString()).what());
}

// The first Application Support folder of the user (the platform's generic data folder), else the temporary one.
QString userConfigFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/Tolvane/dns");
}

std::optional<QString> executableFolder() {
    if (!QCoreApplication::instance())
        return std::nullopt;
    const QString folder = QCoreApplication::applicationDirPath();
    return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

bool isExecutableFile(const QString& path) {
    return QFileInfo(path).isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

// How long a start waits for the daemon to answer, or to be seen failing, before it reports what it saw.
constexpr std::chrono::milliseconds kStartWatch{8000};

// Root commands of the installation and of launchctl; the tool's fixed path is mapped here.
QCoro::Task<PrivilegedRunner::Result> runAsRoot(QString tool, QStringList arguments, AuthSession* auth,
                                                double timeout) {
    // Named before the await: g++ 12 may destroy a temporary inside a co_await expression twice.
    const QString executable = Platform::systemPath(tool);
    PrivilegedRunner::Result result = co_await PrivilegedRunner::run(executable, arguments, auth, true, timeout);
    co_return result;
}

bool succeeded(const PrivilegedRunner::Result& result) {
    return result.exitCode == 0 && !result.timedOut;
}

// Where the started service must answer: the installed configuration, which is what the daemon reads; the
// edited one until a start has installed it.
DNSServiceProbe::Target probeTarget(const QString& installedConfig, const dns::DNSServiceConfig& edited) {
    dns::DNSServiceConfig config = edited;
    try {
        config = dns::DNSConfigIO::load(fsPath(installedConfig));
    } catch (const std::exception&) {
    }
    return {QString::fromStdString(config.listenAddress), config.listenPort,
            QString::fromStdString(config.normalizedDomain())};
}

bool ownedByRootOrUser(const struct stat& st) {
    return st.st_uid == 0 || st.st_uid == ::getuid();
}

// The program that root will copy and run: a regular executable file that only root or this user can change,
// reached through folders in which nobody else can put another file in its place or in the place of a folder on
// the way. A folder others may write is safe only when it is sticky: then they cannot rename what is ours.
bool isTrustedProgram(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    struct stat st {};
    if (resolved.isEmpty() || ::lstat(QFile::encodeName(resolved).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (!ownedByRootOrUser(st) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    QString folder = resolved;
    do {
        folder = QFileInfo(folder).path();
        struct stat dir {};
        if (::lstat(QFile::encodeName(folder).constData(), &dir) != 0 || !S_ISDIR(dir.st_mode) ||
            !ownedByRootOrUser(dir))
            return false;
        if ((dir.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (dir.st_mode & S_ISVTX) == 0)
            return false;
    } while (folder != QLatin1String("/"));
    return true;
}

// Removes the staging folder however the installation ends.
struct StagingFolder {
    QString path;
    ~StagingFolder() {
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
};

} // namespace

LiveDNSService::LiveDNSService(QObject* parent) : DNSService(parent) {
    const QString folder = userConfigFolder();
    QDir().mkpath(folder); // a failure shows at the first save
    m_userConfigURL = folder + QStringLiteral("/config.json");
    m_systemConfigURL = installedConfigFolder + QStringLiteral("/config.json");
    m_systemBinaryURL = installedProgramFolder + QStringLiteral("/TolvaneDNS");
    m_plistURL = QStringLiteral("/Library/LaunchDaemons/") + label + QStringLiteral(".plist");

    try {
        m_config = dns::DNSConfigIO::load(fsPath(m_userConfigURL));
    } catch (const std::exception&) {
        try {
            m_config = dns::DNSConfigIO::load(fsPath(Platform::systemPath(m_systemConfigURL)));
        } catch (const std::exception&) {
            m_config = dns::DNSServiceConfig::defaultConfig();
        }
    }
}

void LiveDNSService::saveConfig() {
    // Whichever action saves (a record change too), settings the service cannot run with never reach the file.
    if (const std::optional<QString> problem = DNSServiceValidation::settingsProblem(m_config)) {
        const UiText description = UiText::fromKey(*problem);
        setLastMessage(UiText("dns.status.notSaved", description));
        throw DNSFileError(description);
    }
    try {
        dns::DNSConfigIO::save(m_config, fsPath(m_userConfigURL));
    } catch (const std::exception& e) {
        const QString description = QString::fromLocal8Bit(e.what());
        // The line must not keep saying an earlier save succeeded.
        setLastMessage(UiText("dns.status.saveFailed", description));
        throw DNSFileError(description);
    }
    setLastMessage(UiText("dns.status.saved"));
}

LiveDNSService::~LiveDNSService() {
    abandonStart();
}

void LiveDNSService::abandonStart() {
    if (!m_startMayHaveLoaded)
        return;
    m_startMayHaveLoaded = false;
    ++m_startGeneration; // the start goes no further
    // Blocking: this runs as the session or the application goes, when nothing would be left to do it later.
    const QString launchctl = Platform::systemPath(kLaunchctl);
    const std::optional<ProcessTimeout::Result> bootout =
        PrivilegedRunner::runAsRootNow(launchctl, {QStringLiteral("bootout"), serviceTarget}, m_startAuth.data(), 15);
    if (!bootout || bootout->timedOut || bootout->exitCode != 0)
        PrivilegedRunner::runAsRootNow(
            launchctl, {QStringLiteral("unload"), QStringLiteral("-w"), Platform::systemPath(m_plistURL)},
            m_startAuth.data(), 15);
    m_startAuth.clear();
    setIsRunning(false);
    setLastMessage(UiText("dns.status.startAbandoned"));
    setIsBusy(false);
}

QCoro::Task<void> LiveDNSService::start(AuthSession* auth) {
    // One start or stop at a time: a second click would load the job while the first is still staging it.
    if (isBusy())
        co_return;
    // A late result never touches a manager that is gone, nor one whose start was abandoned meanwhile.
    const QPointer<LiveDNSService> self(this);
    const quint64 generation = ++m_startGeneration;
    const auto current = [self, generation] { return self && self->m_startGeneration == generation; };
    setIsBusy(true);
    std::optional<UiText> failure;
    try {
        saveConfig();
    } catch (const LocalizedError&) {
        failure = lastMessage();
    }
    if (!failure) {
        const BinaryChoice binary = resolveBundledBinary();
        if (!binary.path) {
            setLastMessage(binary.refused ? UiText("dns.status.programRefused", *binary.refused)
                                          : UiText("dns.status.programMissing"));
            setIsBusy(false);
            co_return;
        }
        try {
            co_await installFiles(*binary.path, auth);
        } catch (const std::exception&) {
            failure = describeError(std::current_exception());
        }
        if (!self)
            co_return;
    }
    // Only what the daemon writes after this start counts as its failure.
    const QString log = Platform::systemPath(logFile);
    const qint64 logOffset = QFileInfo(log).size();
    if (!failure) {
        // From here until the start has decided, quitting or signing out unloads what it loaded.
        m_startMayHaveLoaded = true;
        m_startAuth = auth;
        try {
            co_await bootstrapDaemon(auth);
            co_await QCoro::sleepFor(std::chrono::milliseconds(400));
        } catch (const std::exception&) {
            failure = describeError(std::current_exception());
        }
        if (!current())
            co_return;
    }
    if (failure) {
        setLastMessage(*failure);
        const bool running = co_await probeRunning();
        if (!current())
            co_return;
        m_startMayHaveLoaded = false;
        setIsRunning(running);
        setIsBusy(false);
        co_return;
    }

    // The daemon needs a moment to bind; one that exits or reports a failure has had its answer.
    const auto watchEnds = std::chrono::steady_clock::now() + kStartWatch;
    DNSServiceProbe::Findings found = co_await probeService(logOffset);
    while (current() && !found.running && !found.startFailure && !found.job.lastExitStatus.value_or(0) &&
           std::chrono::steady_clock::now() < watchEnds) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        if (!current())
            co_return;
        found = co_await probeService(logOffset);
    }
    if (!current())
        co_return;
    if (!found.running) {
        // A job left loaded would be restarted by launchd and come up on its own later, while the screen shows the
        // service stopped and offers no Stop.
        try {
            co_await bootoutDaemon(auth);
        } catch (const std::exception&) {
        }
        if (!current())
            co_return;
    }
    m_startMayHaveLoaded = false;
    m_startAuth.clear();
    setIsRunning(found.running);
    if (found.running)
        setLastMessage(UiText("dns.status.started", qint64(m_config.listenPort)));
    else if (found.startFailure)
        // The reason in the interface's words; the program's own line (in its own language) behind Details.
        setLastMessage(UiText::list(
            {UiText("dns.status.startFailedBecause",
                    DNSServiceProbe::failureReason(*found.startFailure, QString::fromStdString(m_config.listenAddress),
                                                   m_config.listenPort)),
             UiText::toolOutput(*found.startFailure)},
            UiText::Join::lines));
    else if (found.job.lastExitStatus.value_or(0) != 0)
        setLastMessage(UiText("dns.status.startFailedExit", qint64(*found.job.lastExitStatus)));
    else if (found.otherHolder)
        setLastMessage(UiText("dns.status.portTaken", qint64(m_config.listenPort), qint64(*found.otherHolder)));
    else
        setLastMessage(UiText("dns.status.startNotOnline"));
    setIsBusy(false);
}

QCoro::Task<void> LiveDNSService::stop(AuthSession* auth) {
    if (isBusy())
        co_return;
    const QPointer<LiveDNSService> self(this);
    setIsBusy(true);
    std::optional<UiText> failure;
    try {
        co_await bootoutDaemon(auth);
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    } catch (const std::exception&) {
        failure = describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure)
        setLastMessage(*failure);
    const bool running = co_await probeRunning();
    if (!self)
        co_return;
    setIsRunning(running);
    if (!failure)
        setLastMessage(running ? UiText("dns.status.stillRunning") : UiText("dns.status.stopped"));
    setIsBusy(false);
}

QCoro::Task<void> LiveDNSService::refreshStatus() {
    const QPointer<LiveDNSService> self(this);
    const bool running = co_await probeRunning();
    if (!self)
        co_return;
    setIsRunning(running);
}

QCoro::Task<bool> LiveDNSService::probeRunning() {
    const DNSServiceProbe::Findings found = co_await probeService(std::nullopt);
    co_return found.running;
}

QCoro::Task<DNSServiceProbe::Findings> LiveDNSService::probeService(std::optional<qint64> logOffset) {
    const dns::DNSServiceConfig edited = m_config;
    const QString installedConfig = Platform::systemPath(m_systemConfigURL);
    const QString launchctl = Platform::systemPath(kLaunchctl);
    const QString lsof = Platform::systemPath(QStringLiteral("/usr/sbin/lsof"));
    const QString log = Platform::systemPath(logFile);
    // Held in a variable: g++ 12 destroys a capturing lambda inside a co_await expression twice.
    QFuture<DNSServiceProbe::Findings> probing = QtConcurrent::run([=] {
        return DNSServiceProbe::probe(launchctl, lsof, label, probeTarget(installedConfig, edited), log, logOffset);
    });
    co_return co_await probing;
}

QStringList LiveDNSService::bundledBinaryCandidates(const std::optional<QString>& executableFolder) {
    QStringList candidates;
    if (executableFolder) {
        const QDir folder(*executableFolder);
        candidates << folder.filePath(QStringLiteral("TolvaneDNS"));
        candidates << QDir::cleanPath(folder.filePath(QStringLiteral("../libexec/TolvaneDNS")));
        // Inside an application bundle the program sits in Contents/MacOS and its resources beside it.
        if (QDir::cleanPath(*executableFolder).endsWith(QLatin1String("/Contents/MacOS")))
            candidates << QDir::cleanPath(folder.filePath(QStringLiteral("../Resources/TolvaneDNS")));
    }
#if defined(TOLVANE_DNS_BUILD_BINARY) && !defined(NDEBUG)
    // A debug build also takes the program built beside it in the same build tree.
    candidates << QStringLiteral(TOLVANE_DNS_BUILD_BINARY);
#endif
    candidates.removeDuplicates();
    return candidates;
}

QStringList LiveDNSService::binaryCandidates() const {
    return m_binaryCandidates.value_or(bundledBinaryCandidates(executableFolder()));
}

void LiveDNSService::setBinaryCandidates(QStringList candidates) {
    m_binaryCandidates = std::move(candidates);
}

LiveDNSService::BinaryChoice LiveDNSService::resolveBundledBinary() const {
    BinaryChoice choice;
    for (const QString& candidate : binaryCandidates()) {
        if (!isExecutableFile(candidate))
            continue;
        if (isTrustedProgram(candidate)) {
            choice.path = candidate;
            return choice;
        }
        if (!choice.refused)
            choice.refused = candidate;
    }
    return choice;
}

QCoro::Task<void> LiveDNSService::installFiles(QString binary, AuthSession* auth) {
    // Only this user may write the staging folder: root copies its files into the system folders.
    StagingFolder staging;
    const QString tempFolder = QDir::tempPath();
    QDir().mkpath(tempFolder);
    const QString stagingPath =
        tempFolder + QStringLiteral("/TolvaneDNS-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (::mkdir(QFile::encodeName(stagingPath).constData(), 0700) != 0)
        throw DNSFileError(systemErrorText(errno, stagingPath));
    staging.path = stagingPath;

    const QString stagedConfig = stagingPath + QStringLiteral("/config.json");
    const QString stagedPlist = stagingPath + QLatin1Char('/') + label + QStringLiteral(".plist");
    try {
        dns::DNSConfigIO::save(m_config, fsPath(stagedConfig));
    } catch (const std::exception& e) {
        throw DNSFileError(QString::fromLocal8Bit(e.what()));
    }
    QSaveFile plist(stagedPlist);
    if (!plist.open(QIODevice::WriteOnly) || plist.write(plistXML().toUtf8()) < 0 || !plist.commit())
        throw DNSFileError(plist.errorString());

    const QString installedBinary = Platform::systemPath(m_systemBinaryURL);
    const QString installedConfig = Platform::systemPath(m_systemConfigURL);
    const QString installedPlist = Platform::systemPath(m_plistURL);
    // Each step must succeed: a start that goes on after a failed copy would run a stale program or configuration.
    // (The steps are built before they run: g++ 12 cannot keep a braced list alive across co_await.)
    struct Step {
        QString tool;
        QStringList arguments;
        double timeout;
    };
    QList<Step> steps;
    steps << Step{QStringLiteral("/bin/mkdir"),
                  {QStringLiteral("-p"), Platform::systemPath(installedProgramFolder),
                   Platform::systemPath(installedConfigFolder)},
                  15};
    steps << Step{QStringLiteral("/bin/cp"), {QStringLiteral("-f"), binary, installedBinary}, 15};
    steps << Step{QStringLiteral("/bin/chmod"), {QStringLiteral("755"), installedBinary}, 8};
    steps << Step{QStringLiteral("/bin/cp"), {QStringLiteral("-f"), stagedConfig, installedConfig}, 8};
    steps << Step{QStringLiteral("/bin/cp"), {QStringLiteral("-f"), stagedPlist, installedPlist}, 8};
    steps << Step{QStringLiteral("/usr/sbin/chown"),
                  {QStringLiteral("root:wheel"), installedBinary, installedConfig, installedPlist},
                  8};
    for (const Step& step : steps) {
        const PrivilegedRunner::Result result = co_await runAsRoot(step.tool, step.arguments, auth, step.timeout);
        if (!succeeded(result))
            throw RunnerError::failed(result.exitCode, result.stderrText);
    }
}

QCoro::Task<void> LiveDNSService::bootstrapDaemon(AuthSession* auth) {
    const QString installedPlist = Platform::systemPath(m_plistURL);
    const QStringList bootoutArguments{QStringLiteral("bootout"), serviceTarget};
    const QStringList bootstrapArguments{QStringLiteral("bootstrap"), QStringLiteral("system"), installedPlist};
    const QStringList loadArguments{QStringLiteral("load"), QStringLiteral("-w"), installedPlist};
    // Unloads a job left loaded by an earlier start; nothing loaded is the usual case.
    try {
        co_await runAsRoot(kLaunchctl, bootoutArguments, auth, 10);
    } catch (...) {
    }
    const PrivilegedRunner::Result bootstrap = co_await runAsRoot(kLaunchctl, bootstrapArguments, auth, 15);
    if (succeeded(bootstrap))
        co_return;
    const PrivilegedRunner::Result load = co_await runAsRoot(kLaunchctl, loadArguments, auth, 15);
    if (succeeded(load))
        co_return;
    throw RunnerError::failed(load.exitCode, load.stderrText);
}

QCoro::Task<void> LiveDNSService::bootoutDaemon(AuthSession* auth) {
    const QStringList bootoutArguments{QStringLiteral("bootout"), serviceTarget};
    const QStringList unloadArguments{QStringLiteral("unload"), QStringLiteral("-w"), Platform::systemPath(m_plistURL)};
    const PrivilegedRunner::Result bootout = co_await runAsRoot(kLaunchctl, bootoutArguments, auth, 15);
    if (succeeded(bootout))
        co_return;
    // Whether the job is gone is not taken from either answer: the stop probes the service afterwards and says
    // "still running" when it is.
    try {
        co_await runAsRoot(kLaunchctl, unloadArguments, auth, 15);
    } catch (...) {
    }
}

QString LiveDNSService::plistXML() const {
    // Escaped so that no system root can change the list's structure; the fixed paths come out unchanged.
    const auto path = [](const QString& platformPath) { return Platform::systemPath(platformPath).toHtmlEscaped(); };
    const QString log = path(logFile);
    const QStringList lines{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"),
        QStringLiteral("<plist version=\"1.0\">"),
        QStringLiteral("<dict>"),
        QStringLiteral("  <key>Label</key>"),
        QStringLiteral("  <string>") + label + QStringLiteral("</string>"),
        QStringLiteral("  <key>ProgramArguments</key>"),
        QStringLiteral("  <array>"),
        QStringLiteral("    <string>") + path(m_systemBinaryURL) + QStringLiteral("</string>"),
        QStringLiteral("    <string>") + path(m_systemConfigURL) + QStringLiteral("</string>"),
        QStringLiteral("  </array>"),
        QStringLiteral("  <key>RunAtLoad</key>"),
        QStringLiteral("  <true/>"),
        QStringLiteral("  <key>KeepAlive</key>"),
        QStringLiteral("  <true/>"),
        QStringLiteral("  <key>StandardErrorPath</key>"),
        QStringLiteral("  <string>") + log + QStringLiteral("</string>"),
        QStringLiteral("  <key>StandardOutPath</key>"),
        QStringLiteral("  <string>") + log + QStringLiteral("</string>"),
        QStringLiteral("</dict>"),
        QStringLiteral("</plist>"),
    };
    return lines.join(QLatin1Char('\n'));
}
