// The DNS service for real on the simulated host: the manager installs and starts it through sudo and the
// launchctl stand-in's supervisor, dig asks the started daemon on its port, a stop silences it, and a port that
// another process holds is reported as a failed start that leaves no job loaded. Also the supervisor's own rules:
// restarts with a back-off, last exit status, and KILL for a program that ignores TERM.
#include "ChineseText.h"
#include "Services/LiveDNSService.h"
#include "Services/DNSServiceProbe.h"
#include "ServicesTestSupport.h"
#include "TryWait.h"

#include <DNSConfigIO.h>
#include <TestSupport.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kLabel = QStringLiteral("local.kerrowby.TolvaneDNS");
const QString kLog = QStringLiteral("/Library/Logs/TolvaneDNS.log");

// A UDP socket bound on 127.0.0.1; port 0 picks a free one (other tests and builds share the machine).
class UdpHolder {
public:
    explicit UdpHolder(quint16 port = 0) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            socklen_t size = sizeof address;
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
            m_port = ntohs(address.sin_port);
        }
    }
    ~UdpHolder() { release(); }
    void release() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// dig's short answer from 127.0.0.1 on the port; none when no reply came.
std::optional<QString> dig(quint16 port, const QString& name, const QString& type) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dig"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "dig is not installed (dnsutils)";
        return std::nullopt;
    }
    QProcess p;
    p.start(program, {QStringLiteral("+short"), QStringLiteral("+time=2"), QStringLiteral("+tries=2"),
                      QStringLiteral("@127.0.0.1"), QStringLiteral("-p"), QString::number(port), name, type});
    p.waitForFinished(30000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool processExists(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString commandOf(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
}

class DNSServiceEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<ServicesHost>(QStringLiteral("demo"));
        service = std::make_unique<LiveDNSService>();
    }
    void TearDown() override {
        service.reset();
        host.reset(); // stops whatever the root's launchctl still runs
    }

    // A zone on 127.0.0.1 and the given port.
    void configure(quint16 port) {
        dns::DNSServiceConfig config = dns::DNSServiceConfig::defaultConfig();
        config.listenAddress = "127.0.0.1";
        config.listenPort = port;
        config.domain = "demo.lan";
        config.forwarders.clear();
        config.records = {{dns::Uuid::random(), dns::DNSRecordType::a, "mdc1", "10.0.1.10", "MDS"}};
        service->setConfig(config);
    }
    void start() { QCoro::waitFor(service->start(host->session.get())); }
    void stop() { QCoro::waitFor(service->stop(host->session.get())); }

    // What launchd says of the job, as the user sees it.
    DNSServiceProbe::JobState job() const {
        QProcess p;
        p.start(host->root.file(QStringLiteral("/bin/launchctl")),
                {QStringLiteral("print"), QStringLiteral("system/") + kLabel});
        p.waitForFinished(10000);
        if (p.exitCode() != 0)
            return {};
        return DNSServiceProbe::parsePrint(QString::fromUtf8(p.readAllStandardOutput()));
    }
    QString log() const { return fileText(host->root.file(kLog)); }

    // What the status probe reads, for a failure message: launchd's view of the job and the port's sockets.
    std::string probeInputs(quint16 port) const {
        const auto run = [&](const QString& tool, const QStringList& arguments) {
            QProcess p;
            p.start(host->root.file(tool), arguments);
            p.waitForFinished(10000);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        return (run(QStringLiteral("/bin/launchctl"), {QStringLiteral("print"), QStringLiteral("system/") + kLabel}) +
                run(QStringLiteral("/usr/sbin/lsof"), {QStringLiteral("-nP"), QStringLiteral("-iUDP:%1").arg(port)}) +
                log())
            .toStdString();
    }

    std::unique_ptr<ServicesHost> host;
    std::unique_ptr<LiveDNSService> service;
};

TEST_F(DNSServiceEndToEnd, StartedServiceAnswersDigAndStopSilencesIt) {
    const quint16 port = dnstest::freeUdpPort();
    ASSERT_NE(port, 0);
    configure(port);

    start();
    ASSERT_EQ(service->lastMessage(), QStringLiteral("DNS 服务已启动，正在监听端口 ") + QString::number(port))
        << log().toStdString();
    EXPECT_TRUE(service->isRunning());
    EXPECT_FALSE(service->isBusy());

    EXPECT_EQ(dig(port, QStringLiteral("mdc1.demo.lan"), QStringLiteral("A")), QStringLiteral("10.0.1.10"));
    const std::optional<QString> soa = dig(port, QStringLiteral("demo.lan"), QStringLiteral("SOA"));
    ASSERT_TRUE(soa);
    EXPECT_TRUE(soa->contains(QStringLiteral("demo.lan."))) << soa->toStdString();

    // launchd's job is a live TolvaneDNS process, its child, started from the installed copy.
    const DNSServiceProbe::JobState running = job();
    ASSERT_TRUE(running.pid);
    EXPECT_EQ(commandOf(*running.pid), QStringLiteral("TolvaneDNS"));
    EXPECT_EQ(running.program, QStringLiteral("/Library/Application Support/Tolvane/bin/TolvaneDNS"));
    EXPECT_TRUE(log().contains(QStringLiteral("TolvaneDNS listening on 127.0.0.1:") + QString::number(port)));

    QCoro::waitFor(service->refreshStatus());
    EXPECT_TRUE(service->isRunning());

    stop();
    EXPECT_EQ(service->lastMessage(), QStringLiteral("DNS 服务已停止"));
    EXPECT_FALSE(service->isRunning());
    EXPECT_FALSE(processExists(*running.pid)) << "the daemon outlived its stop";
    EXPECT_EQ(dig(port, QStringLiteral("demo.lan"), QStringLiteral("SOA")), std::nullopt);
    EXPECT_FALSE(job().loaded);

    // Started again, it answers again: the stop left the installed files in place.
    start();
    EXPECT_TRUE(service->isRunning()) << service->lastMessage().value_or(UiText()).render(AppLanguage::zhHans).toStdString();
    EXPECT_EQ(dig(port, QStringLiteral("mdc1.demo.lan"), QStringLiteral("A")), QStringLiteral("10.0.1.10"));
}

TEST_F(DNSServiceEndToEnd, APortAlreadyTakenIsReportedAsFailedAndLeavesNoJobLoaded) {
    UdpHolder holder;
    ASSERT_NE(holder.port(), 0);
    configure(holder.port());

    start();
    EXPECT_FALSE(service->isRunning());
    // The daemon's own start-failure line, from the log the property list names.
    const std::optional<QString> failure = DNSServiceProbe::lastFailureLine(log());
    ASSERT_TRUE(failure) << log().toStdString();
    EXPECT_TRUE(failure->endsWith(QStringLiteral("（EADDRINUSE）"))) << failure->toStdString();
    EXPECT_TRUE(failure->contains(QStringLiteral(":") + QString::number(holder.port()))) << failure->toStdString();
    // The reason in the application's own words and the interface language, the program's line behind Details.
    ASSERT_TRUE(service->lastMessage());
    EXPECT_EQ(service->lastMessage()->summary().render(AppLanguage::english),
              QStringLiteral("The DNS service failed to start: port ") + QString::number(holder.port()) +
                  QStringLiteral(" is already in use"));
    EXPECT_EQ(service->lastMessage()->details(), QStringList{*failure});

    // The failed start unloaded its job: launchd does not keep restarting it, so it never comes up behind a
    // screen that shows the service stopped and offers no Stop.
    EXPECT_FALSE(job().loaded);
    holder.release();
    EXPECT_EQ(dig(holder.port(), QStringLiteral("demo.lan"), QStringLiteral("SOA")), std::nullopt);
    QCoro::waitFor(service->refreshStatus());
    EXPECT_FALSE(service->isRunning());

    // A start once the port is free comes up as usual.
    start();
    EXPECT_TRUE(service->isRunning()) << service->lastMessage().value_or(UiText()).render(AppLanguage::zhHans).toStdString();
    stop();
    EXPECT_FALSE(service->isRunning());
}

// Quitting while a start watches its daemon fail on a taken port: the application's objects go, and what the start
// loaded goes with them, so the supervisor does not bring the program up once the port frees.
TEST_F(DNSServiceEndToEnd, QuittingDuringAStartOnATakenPortLeavesNoJobLoaded) {
    UdpHolder holder;
    ASSERT_NE(holder.port(), 0);
    configure(holder.port());
    // The start's first look at its daemon waits until the test lets it go.
    host->fault(QStringLiteral("launchctl"),
                {{QStringLiteral("args"), QJsonArray{QStringLiteral("print"), QStringLiteral("system/") + kLabel}}},
                {{QStringLiteral("waitForFile"), QStringLiteral("/release")}, {QStringLiteral("times"), 1}});
    // Whether launchd holds the job, from its own state: asking launchctl would meet the held look.
    const auto listed = [&] {
        QFile state(host->root.file(QStringLiteral("/.simhost/state/launchd.json")));
        return state.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(state.readAll())
                                                      .object()
                                                      .value(QStringLiteral("jobs"))
                                                      .toObject()
                                                      .contains(kLabel);
    };
    auto starting = service->start(host->session.get());
    TRY_VERIFY_WITH_TIMEOUT(listed(), 20000);
    EXPECT_TRUE(service->isBusy());

    service.reset(); // the application quits
    QFile release(host->root.file(QStringLiteral("/release")));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    EXPECT_FALSE(listed());
    EXPECT_FALSE(job().loaded);
    holder.release();
    EXPECT_EQ(dig(holder.port(), QStringLiteral("demo.lan"), QStringLiteral("SOA")), std::nullopt);
}

// The launchctl stand-in's supervisor with small shell programs as jobs.
class LaunchdSupervisor : public ::testing::Test {
protected:
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("bare")}};

    // Writes a property list running `bash -c script` and returns its platform path.
    QString plist(const QString& label, const QString& script, bool keepAlive) const {
        const QString path = QStringLiteral("/Library/LaunchDaemons/") + label + QStringLiteral(".plist");
        QFile f(root.file(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                               "  <key>Label</key>\n  <string>%1</string>\n"
                               "  <key>ProgramArguments</key>\n  <array>\n    <string>/bin/bash</string>\n"
                               "    <string>-c</string>\n    <string>%2</string>\n  </array>\n"
                               "  <key>RunAtLoad</key>\n  <true/>\n  <key>KeepAlive</key>\n  <%3/>\n"
                               "  <key>StandardOutPath</key>\n  <string>/Library/Logs/%1.log</string>\n"
                               "</dict>\n</plist>\n")
                    .arg(label, script.toHtmlEscaped(), keepAlive ? QStringLiteral("true") : QStringLiteral("false"))
                    .toUtf8());
        return path;
    }
    QString launchctl(const QStringList& arguments, bool asRoot = true, int* exitCode = nullptr) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (asRoot)
            env.insert(QStringLiteral("SIMHOST_ROOT_PRIVILEGES"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(root.file(QStringLiteral("/bin/launchctl")), arguments);
        p.waitForFinished(30000);
        if (exitCode)
            *exitCode = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    DNSServiceProbe::JobState print(const QString& label) const {
        int status = -1;
        const QString out = launchctl({QStringLiteral("print"), QStringLiteral("system/") + label}, false, &status);
        return status == 0 ? DNSServiceProbe::parsePrint(out) : DNSServiceProbe::JobState{};
    }
};

TEST_F(LaunchdSupervisor, KeepAliveRestartsAnExitingProgramAndReportsItsStatus) {
    const QString label = QStringLiteral("local.test.exits");
    int status = -1;
    launchctl(
        {QStringLiteral("bootstrap"), QStringLiteral("system"), plist(label, QStringLiteral("echo run; exit 3"), true)},
        true, &status);
    ASSERT_EQ(status, 0);
    // Restarted after its back-off: a second run shows in the log.
    const QString log = root.file(QStringLiteral("/Library/Logs/") + label + QStringLiteral(".log"));
    TRY_VERIFY_WITH_TIMEOUT(fileText(log).count(QStringLiteral("run")) >= 2, 15000);
    EXPECT_EQ(print(label).lastExitStatus, 3);
    EXPECT_EQ(DNSServiceProbe::parseList(launchctl({QStringLiteral("list")}), label).lastExitStatus, 3);
    EXPECT_FALSE(print(label).pid);

    launchctl({QStringLiteral("bootout"), QStringLiteral("system/") + label}, true, &status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(print(label).loaded);
}

TEST_F(LaunchdSupervisor, AProgramFindsItsOwnPidRecordedWhenItStarts) {
    // The program asks launchd about itself first thing: the answer must already name it, run after run.
    const QString label = QStringLiteral("local.test.asks");
    const QString script = QStringLiteral("'%1' print system/%2 | grep -q \"pid = $$\" && echo known || echo unknown")
                               .arg(root.file(QStringLiteral("/bin/launchctl")), label);
    int status = -1;
    launchctl({QStringLiteral("bootstrap"), QStringLiteral("system"), plist(label, script, true)}, true, &status);
    ASSERT_EQ(status, 0);
    const QString log = root.file(QStringLiteral("/Library/Logs/") + label + QStringLiteral(".log"));
    TRY_VERIFY_WITH_TIMEOUT(fileText(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() >= 3, 20000);
    EXPECT_FALSE(fileText(log).contains(QStringLiteral("unknown"))) << fileText(log).toStdString();
    launchctl({QStringLiteral("bootout"), QStringLiteral("system/") + label}, true, &status);
}

TEST_F(LaunchdSupervisor, BootoutKillsAProgramThatIgnoresTerm) {
    const QString label = QStringLiteral("local.test.stubborn");
    int status = -1;
    launchctl({QStringLiteral("bootstrap"), QStringLiteral("system"),
               plist(label, QStringLiteral("trap '' TERM; exec sleep 300"), false)},
              true, &status);
    ASSERT_EQ(status, 0);
    TRY_VERIFY(print(label).pid.has_value());
    const qint64 pid = *print(label).pid;
    EXPECT_EQ(DNSServiceProbe::parseList(launchctl({QStringLiteral("list")}), label).pid, pid);

    QElapsedTimer took;
    took.start();
    launchctl({QStringLiteral("bootout"), QStringLiteral("system/") + label}, true, &status);
    EXPECT_EQ(status, 0);
    EXPECT_GE(took.elapsed(), 2500) << "TERM was not ignored?";
    EXPECT_FALSE(processExists(pid));
    // Without root, boot-out is refused and nothing is stopped.
    launchctl(
        {QStringLiteral("bootstrap"), QStringLiteral("system"), plist(label, QStringLiteral("exec sleep 300"), false)},
        true, &status);
    TRY_VERIFY(print(label).pid.has_value());
    launchctl({QStringLiteral("bootout"), QStringLiteral("system/") + label}, false, &status);
    EXPECT_EQ(status, 1);
    const std::optional<qint64> second = print(label).pid;
    ASSERT_TRUE(second);
    // What a test's root still runs ends with the root (SimRoot's teardown runs the same).
    SimRoot::simhost({QStringLiteral("shutdown"), root.path()});
    EXPECT_FALSE(processExists(*second));
    EXPECT_FALSE(print(label).loaded);
}

} // namespace
