#include "Services/DNSService.h"
#include "Platform/SystemRoot.h"
#include "ServicesTestSupport.h"

#include <DNSConfigIO.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kBin = QStringLiteral("/Library/Application Support/Tolvane/bin/TolvaneDNS");
const QString kConfig = QStringLiteral("/Library/Application Support/Tolvane/dns/config.json");
const QString kPlist = QStringLiteral("/Library/LaunchDaemons/local.kerrowby.TolvaneDNS.plist");
const QString kTarget = QStringLiteral("system/local.kerrowby.TolvaneDNS");
const QString kLaunchctl = QStringLiteral("/bin/launchctl");

const char kPlistText[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "  <key>Label</key>\n"
    "  <string>local.kerrowby.TolvaneDNS</string>\n"
    "  <key>ProgramArguments</key>\n"
    "  <array>\n"
    "    <string>/Library/Application Support/Tolvane/bin/TolvaneDNS</string>\n"
    "    <string>/Library/Application Support/Tolvane/dns/config.json</string>\n"
    "  </array>\n"
    "  <key>RunAtLoad</key>\n"
    "  <true/>\n"
    "  <key>KeepAlive</key>\n"
    "  <true/>\n"
    "  <key>StandardErrorPath</key>\n"
    "  <string>/Library/Logs/TolvaneDNS.log</string>\n"
    "  <key>StandardOutPath</key>\n"
    "  <string>/Library/Logs/TolvaneDNS.log</string>\n"
    "</dict>\n"
    "</plist>";

QString userFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tolvane/dns");
}

dns::DNSServiceConfig withoutIds(dns::DNSServiceConfig config) {
    for (dns::DNSRecord& record : config.records)
        record.id = dns::Uuid();
    return config;
}

dns::DNSServiceConfig sampleConfig(std::uint16_t port) {
    dns::DNSServiceConfig config = dns::DNSServiceConfig::defaultConfig();
    config.domain = "demo.lan";
    config.listenPort = port;
    config.records.push_back(dns::DNSRecord{dns::Uuid::random(), dns::DNSRecordType::a, "mdc1", "10.0.1.10", ""});
    return config;
}

void writeConfig(const QString& path, const dns::DNSServiceConfig& config) {
    dns::DNSConfigIO::save(config, QFile::encodeName(path).toStdString());
}

std::optional<dns::DNSServiceConfig> readConfig(const QString& path) {
    try {
        return dns::DNSConfigIO::load(QFile::encodeName(path).toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList stagingFolders() {
    return QDir(QDir::tempPath()).entryList({QStringLiteral("TolvaneDNS-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// The program a start installs when nothing is replaced: the first executable built-in candidate.
QString builtProgram() {
    for (const QString& c : DNSService::bundledBinaryCandidates(QCoreApplication::applicationDirPath()))
        if (QFileInfo(c).isExecutable() && QFileInfo(c).isFile())
            return c;
    return {};
}

QStringList cmd(const QString& tool, const QStringList& arguments) {
    return QStringList{tool} + arguments;
}

class DNSServiceTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(userFolder()).removeRecursively(); }
    void TearDown() override { QDir(userFolder()).removeRecursively(); }

    std::unique_ptr<ServicesHost> host;
    std::unique_ptr<DNSService> service;

    void makeHost(ServicesHost::Privileges privileges = ServicesHost::Privileges::ready) {
        // One root at a time: a root put back when it is destroyed resets the system root.
        service.reset();
        host.reset();
        host = std::make_unique<ServicesHost>(QStringLiteral("demo"), privileges);
        service = std::make_unique<DNSService>();
    }
    void start() { QCoro::waitFor(service->start(host->session.get())); }
    void stop() { QCoro::waitFor(service->stop(host->session.get())); }
    bool refreshed() {
        QCoro::waitFor(service->refreshStatus());
        return service->isRunning();
    }
    QJsonObject argsOf(const QStringList& arguments) const {
        QStringList mapped;
        for (const QString& a : arguments)
            mapped << (a.startsWith(QLatin1Char('/')) ? host->root.file(a) : a);
        return {{QStringLiteral("args"), QJsonArray::fromStringList(mapped)}};
    }
    void launchctlFault(const QStringList& arguments, const QJsonObject& effect) const {
        host->fault(QStringLiteral("launchctl"), argsOf(arguments), effect);
    }
};

TEST_F(DNSServiceTest, ConstructionLoadsUserThenSystemCopyThenDefault) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    {
        DNSService service;
        EXPECT_EQ(withoutIds(service.config()), withoutIds(dns::DNSServiceConfig::defaultConfig()));
        EXPECT_EQ(service.config().records.size(), 1u);
        EXPECT_TRUE(QFileInfo(userFolder()).isDir());
        EXPECT_FALSE(QFileInfo::exists(service.userConfigURL()));
        EXPECT_FALSE(QFileInfo::exists(root.file(kConfig)));
        EXPECT_FALSE(service.isRunning());
        EXPECT_FALSE(service.isBusy());
        EXPECT_EQ(service.lastMessage(), std::nullopt);
        EXPECT_EQ(service.userConfigURL(), userFolder() + QStringLiteral("/config.json"));
        EXPECT_EQ(service.systemConfigURL(), kConfig);
        EXPECT_EQ(service.systemBinaryURL(), kBin);
        EXPECT_EQ(service.plistURL(), kPlist);
    }
    const dns::DNSServiceConfig system = sampleConfig(5300);
    writeConfig(root.file(kConfig), system);
    QFile invalid(userFolder() + QStringLiteral("/config.json"));
    ASSERT_TRUE(invalid.open(QIODevice::WriteOnly));
    invalid.write("{\"listenPort\": 53}");
    invalid.close();
    EXPECT_EQ(DNSService().config(), system);

    const dns::DNSServiceConfig user = sampleConfig(5400);
    writeConfig(userFolder() + QStringLiteral("/config.json"), user);
    EXPECT_EQ(DNSService().config(), user);
}

TEST_F(DNSServiceTest, SaveWritesOnlyTheUsersCopy) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    DNSService service;
    QSignalSpy configChanges(&service, &DNSService::configChanged);
    service.setConfig(sampleConfig(5353));
    service.setConfig(dns::DNSServiceConfig(service.config()));
    EXPECT_EQ(configChanges.size(), 1);
    service.saveConfig();
    EXPECT_EQ(readConfig(service.userConfigURL()), service.config());
    EXPECT_EQ(service.lastMessage(), QStringLiteral("配置已保存"));
    EXPECT_FALSE(QFileInfo::exists(root.file(kConfig)));

    // A folder where the file should be: the error goes to the caller, the message stays.
    DNSService failing;
    QFile::remove(failing.userConfigURL());
    QDir().mkpath(failing.userConfigURL() + QStringLiteral("/blocked"));
    try {
        failing.saveConfig();
        ADD_FAILURE() << "saved over a folder";
    } catch (const DNSFileError& e) {
        EXPECT_FALSE(e.errorDescription().isEmpty());
    }
    EXPECT_EQ(failing.lastMessage(), std::nullopt);
}

TEST_F(DNSServiceTest, StartInstallsAndLoadsTheDaemonThenStopUnloadsIt) {
    makeHost();
    const QString program = builtProgram();
    ASSERT_FALSE(program.isEmpty()) << "the TolvaneDNS program is not built";
    service->setConfig(sampleConfig(5353));
    QSignalSpy busy(service.get(), &DNSService::isBusyChanged);
    const QStringList before = stagingFolders();

    start();
    EXPECT_EQ(service->lastMessage(), QStringLiteral("DNS 服务已启动，正在监听端口 5353"));
    EXPECT_TRUE(service->isRunning());
    EXPECT_FALSE(service->isBusy());
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(busy[1][0].toBool());

    const QList<QStringList> commands = host->rootCommands();
    ASSERT_EQ(commands.size(), 8);
    const QString staging = QFileInfo(commands[3].value(2)).path();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^TolvaneDNS-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(QFileInfo(staging).fileName())
            .hasMatch())
        << staging.toStdString();
    EXPECT_EQ(QFileInfo(staging).path(), QDir::tempPath());
    const QList<QStringList> expected{
        cmd(QStringLiteral("/bin/mkdir"),
            {QStringLiteral("-p"), QStringLiteral("/Library/Application Support/Tolvane/bin"),
             QStringLiteral("/Library/Application Support/Tolvane/dns")}),
        cmd(QStringLiteral("/bin/cp"), {QStringLiteral("-f"), program, kBin}),
        cmd(QStringLiteral("/bin/chmod"), {QStringLiteral("755"), kBin}),
        cmd(QStringLiteral("/bin/cp"), {QStringLiteral("-f"), staging + QStringLiteral("/config.json"), kConfig}),
        cmd(QStringLiteral("/bin/cp"),
            {QStringLiteral("-f"), staging + QStringLiteral("/local.kerrowby.TolvaneDNS.plist"), kPlist}),
        cmd(QStringLiteral("/usr/sbin/chown"), {QStringLiteral("root:wheel"), kBin, kConfig, kPlist}),
        cmd(kLaunchctl, {QStringLiteral("bootout"), kTarget}),
        cmd(kLaunchctl, {QStringLiteral("bootstrap"), QStringLiteral("system"), kPlist}),
    };
    EXPECT_EQ(commands, expected);
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_EQ(stagingFolders(), before);
    // Found running by the first probe.
    EXPECT_EQ(host->userCommands(kLaunchctl), QList<QStringList>{cmd(kLaunchctl, {QStringLiteral("print"), kTarget})});

    EXPECT_EQ(fileBytes(host->root.file(kBin)), fileBytes(program));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(host->root.file(kBin)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(readConfig(host->root.file(kConfig)), service->config());
    EXPECT_EQ(QString::fromUtf8(fileBytes(host->root.file(kPlist))), service->plistXML());
    EXPECT_EQ(readConfig(service->userConfigURL()), service->config());

    host->root.clearJournal();
    stop();
    EXPECT_EQ(host->rootCommands(), QList<QStringList>{cmd(kLaunchctl, {QStringLiteral("bootout"), kTarget})});
    EXPECT_EQ(host->userCommands(kLaunchctl), (QList<QStringList>{cmd(kLaunchctl, {QStringLiteral("print"), kTarget}),
                                                                  cmd(kLaunchctl, {QStringLiteral("list")})}));
    EXPECT_EQ(host->userCommands(QStringLiteral("/usr/sbin/lsof")),
              QList<QStringList>{
                  cmd(QStringLiteral("/usr/sbin/lsof"), {QStringLiteral("-nP"), QStringLiteral("-iUDP:5353")})});
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(service->lastMessage(), QStringLiteral("DNS 服务已停止"));
    EXPECT_TRUE(QFileInfo::exists(host->root.file(kPlist))) << "stopping removes no file";

    // A second start goes through the same steps; its boot-out of a job that is gone is ignored.
    start();
    EXPECT_EQ(service->lastMessage(), QStringLiteral("DNS 服务已启动，正在监听端口 5353"));
}

TEST_F(DNSServiceTest, StopFallsBackToUnloadAndStillReports) {
    makeHost();
    stop(); // nothing loaded: boot-out fails, unload -w fails too, both only tried
    EXPECT_EQ(host->rootCommands(),
              (QList<QStringList>{cmd(kLaunchctl, {QStringLiteral("bootout"), kTarget}),
                                  cmd(kLaunchctl, {QStringLiteral("unload"), QStringLiteral("-w"), kPlist})}));
    EXPECT_EQ(service->lastMessage(), QStringLiteral("DNS 服务已停止"));
    EXPECT_FALSE(service->isBusy());

    // A job still seen running after the stop.
    launchctlFault(
        {QStringLiteral("print"), kTarget},
        {{QStringLiteral("stdout"), QStringLiteral("\tstate = running\n\tpid = 4321\n")}, {QStringLiteral("exit"), 0}});
    stop();
    EXPECT_TRUE(service->isRunning());
    EXPECT_EQ(service->lastMessage(), QStringLiteral("停止请求已发出，服务仍在运行"));
}

TEST_F(DNSServiceTest, LoadFallbackAndItsFailure) {
    makeHost();
    // A failed bootstrap that load -w mends is a normal start.
    launchctlFault({QStringLiteral("bootstrap"), QStringLiteral("system"), kPlist},
                   {{QStringLiteral("exit"), 5},
                    {QStringLiteral("stderr"), QStringLiteral("Bootstrap failed: 5: Input/output error\n")},
                    {QStringLiteral("times"), 1}});
    start();
    EXPECT_EQ(host->rootCommands().mid(6),
              (QList<QStringList>{cmd(kLaunchctl, {QStringLiteral("bootout"), kTarget}),
                                  cmd(kLaunchctl, {QStringLiteral("bootstrap"), QStringLiteral("system"), kPlist}),
                                  cmd(kLaunchctl, {QStringLiteral("load"), QStringLiteral("-w"), kPlist})}));
    EXPECT_EQ(service->lastMessage(), QStringLiteral("DNS 服务已启动，正在监听端口 53"));
    EXPECT_TRUE(service->isRunning());

    // Both failing: load -w's error output, else its exit status.
    struct Case {
        const char* stderrText;
        const char* message;
    };
    for (const Case& c : {Case{"Load failed: 5: Input/output error\n", "Load failed: 5: Input/output error"},
                          Case{"", "命令失败(退出码 5)"}}) {
        host->root.clearFaults();
        launchctlFault({QStringLiteral("bootstrap"), QStringLiteral("system"), kPlist}, {{QStringLiteral("exit"), 5}});
        launchctlFault({QStringLiteral("load"), QStringLiteral("-w"), kPlist},
                       {{QStringLiteral("exit"), 5}, {QStringLiteral("stderr"), QString::fromUtf8(c.stderrText)}});
        host->root.clearJournal();
        start();
        EXPECT_EQ(service->lastMessage(), QString::fromUtf8(c.message));
        EXPECT_FALSE(service->isBusy());
        EXPECT_FALSE(host->userCommands(kLaunchctl).isEmpty()) << "the failed start still probes";
    }
}

TEST_F(DNSServiceTest, RefusedRootCommandsEndTheOperationAfterStaging) {
    struct Case {
        ServicesHost::Privileges privileges;
        const char* message;
    };
    for (const Case& c : {Case{ServicesHost::Privileges::signedOut, "尚未登录管理员账户"},
                          Case{ServicesHost::Privileges::notReady, "管理员权限未就绪，请注销后重新登录"}}) {
        makeHost(c.privileges);
        const QStringList before = stagingFolders();
        start();
        EXPECT_EQ(service->lastMessage(), QString::fromUtf8(c.message));
        EXPECT_FALSE(service->isBusy());
        EXPECT_EQ(stagingFolders(), before);
        EXPECT_TRUE(host->rootCommands().isEmpty());
        EXPECT_FALSE(host->userCommands(kLaunchctl).isEmpty()) << "probed";
        EXPECT_TRUE(QFileInfo::exists(service->userConfigURL())) << "saved before installing";

        service->setConfig(sampleConfig(53)); // any change: the next message must come from the stop
        stop();
        EXPECT_EQ(service->lastMessage(), QString::fromUtf8(c.message));
        EXPECT_FALSE(service->isBusy());
    }
}

TEST_F(DNSServiceTest, NoProgramFoundLeavesTheStateAsItWas) {
    makeHost();
    start();
    ASSERT_TRUE(service->isRunning());
    host->root.clearJournal();
    QFile::remove(service->userConfigURL());

    service->setBinaryCandidatesForTesting(QStringList{host->root.file(QStringLiteral("/nowhere/TolvaneDNS"))});
    start();
    EXPECT_EQ(service->lastMessage(), QStringLiteral("找不到 TolvaneDNS 程序，请先用脚本重新构建应用"));
    EXPECT_TRUE(service->isRunning());
    EXPECT_FALSE(service->isBusy());
    EXPECT_TRUE(host->root.journal().isEmpty()) << "nothing installed and no probe";
    EXPECT_TRUE(QFileInfo::exists(service->userConfigURL()));
}

TEST_F(DNSServiceTest, AFailedSaveEndsTheStart) {
    makeHost();
    QFile::remove(service->userConfigURL());
    QDir().mkpath(service->userConfigURL() + QStringLiteral("/blocked"));
    start();
    ASSERT_TRUE(service->lastMessage());
    EXPECT_NE(service->lastMessage(), QStringLiteral("配置已保存"));
    EXPECT_FALSE(service->lastMessage()->isEmpty());
    EXPECT_TRUE(host->rootCommands().isEmpty());
    EXPECT_FALSE(host->userCommands(kLaunchctl).isEmpty()) << "probed";
    EXPECT_FALSE(service->isBusy());
}

TEST_F(DNSServiceTest, AFailingInstallCommandIsNotNoticed) {
    makeHost();
    host->fault(QStringLiteral("chmod"), {},
                {{QStringLiteral("exit"), 1}, {QStringLiteral("stderr"), QStringLiteral("chmod: denied\n")}});
    start();
    EXPECT_EQ(host->rootCommands().size(), 8);
    EXPECT_EQ(service->lastMessage(), QStringLiteral("DNS 服务已启动，正在监听端口 53"));
}

TEST_F(DNSServiceTest, ARootCommandPastItsLimitEndsTheStart) {
    makeHost();
    const QStringList before = stagingFolders();
    host->fault(QStringLiteral("chmod"), {}, {{QStringLiteral("sleep"), 9}});
    start();
    EXPECT_EQ(service->lastMessage(),
              QStringLiteral("命令超时：") + Platform::systemPath(QStringLiteral("/bin/chmod")));
    EXPECT_EQ(host->rootCommands().size(), 3) << "nothing after the chmod ran";
    EXPECT_EQ(stagingFolders(), before);
    EXPECT_FALSE(host->userCommands(kLaunchctl).isEmpty()) << "probed";
    EXPECT_FALSE(service->isBusy());
}

TEST_F(DNSServiceTest, ProbeRules) {
    makeHost();
    const QString lsof = QStringLiteral("/usr/sbin/lsof");
    struct Case {
        const char* name;
        std::optional<QJsonObject> print, sockets, list;
        bool running;
        int runs; // probes that ran
    };
    const auto out = [](const char* text, int status = 0) {
        return QJsonObject{{QStringLiteral("stdout"), QString::fromUtf8(text)}, {QStringLiteral("exit"), status}};
    };
    const Case cases[] = {
        {"nothing loaded", std::nullopt, std::nullopt, std::nullopt, false, 3},
        {"pid in the listing", out("\tstate = waiting\n\tpid = 77\n"), std::nullopt, std::nullopt, true, 1},
        {"state running", out("\tstate = running\n"), std::nullopt, std::nullopt, true, 1},
        {"loaded, not running: the port decides, whoever holds it", out("\tstate = waiting\n"),
         out("COMMAND PID USER FD TYPE DEVICE SIZE/OFF NODE NAME\nmDNSRespo 1 _mdns 3u IPv4 0x1 0t0 UDP *:53\n"),
         std::nullopt, true, 2},
        {"the program's name alone", out("", 113), out("TolvaneDNS 5 root 3u IPv4 0x1 0t0 UDP 10.0.1.10:domain\n", 0),
         std::nullopt, true, 2},
        {"the launchd listing", out("", 113), std::nullopt,
         out("PID\tStatus\tLabel\n-\t0\tlocal.kerrowby.TolvaneDNS\n"), true, 3},
        {"a failing print's output does not count", out("\tstate = running\n", 1), std::nullopt, std::nullopt, false,
         3},
        {"a print past its 3 s does not count",
         QJsonObject{{QStringLiteral("stdout"), QStringLiteral("state = running\n")}, {QStringLiteral("sleep"), 4}},
         std::nullopt, std::nullopt, false, 3},
    };
    for (const Case& c : cases) {
        host->root.clearFaults();
        host->root.clearJournal();
        if (c.print)
            launchctlFault({QStringLiteral("print"), kTarget}, *c.print);
        if (c.sockets)
            host->fault(QStringLiteral("lsof"), {}, *c.sockets);
        if (c.list)
            launchctlFault({QStringLiteral("list")}, *c.list);
        QSignalSpy busy(service.get(), &DNSService::isBusyChanged);
        QSignalSpy messages(service.get(), &DNSService::lastMessageChanged);
        EXPECT_EQ(refreshed(), c.running) << c.name;
        const int runs = int(host->userCommands(kLaunchctl).size() + host->userCommands(lsof).size());
        EXPECT_EQ(runs, c.runs) << c.name;
        EXPECT_TRUE(busy.isEmpty() && messages.isEmpty()) << c.name;
    }
    EXPECT_EQ(host->userCommands(lsof),
              QList<QStringList>{cmd(lsof, {QStringLiteral("-nP"), QStringLiteral("-iUDP:53")})});
}

TEST(DNSServicePlist, ExactTextAndPathsUnderTheRoot) {
    const QByteArray previous = qgetenv("TOLVANE_SYSROOT");
    const bool hadRoot = qEnvironmentVariableIsSet("TOLVANE_SYSROOT");
    qunsetenv("TOLVANE_SYSROOT");
    DNSService service;
    EXPECT_EQ(service.plistXML(), QString::fromUtf8(kPlistText));
    EXPECT_EQ(service.plistXML(), service.plistXML());
    EXPECT_FALSE(service.plistXML().endsWith(QLatin1Char('\n')));
    EXPECT_EQ(service.plistXML().count(QLatin1Char('\n')), 20);

    qputenv("TOLVANE_SYSROOT", "/tmp/sim root");
    EXPECT_EQ(service.plistXML(),
              QString::fromUtf8(kPlistText)
                  .replace(QStringLiteral("<string>/Library"), QStringLiteral("<string>/tmp/sim root/Library")));
    // A root whose name holds markup cannot change the list's structure.
    qputenv("TOLVANE_SYSROOT", "/tmp/a&b</string><string>-x");
    const QString text = service.plistXML();
    EXPECT_TRUE(text.contains(
        QStringLiteral("<string>/tmp/a&amp;b&lt;/string&gt;&lt;string&gt;-x/Library/Logs/TolvaneDNS.log</string>")));
    EXPECT_EQ(text.count(QStringLiteral("<string>")), 5);

    if (hadRoot)
        qputenv("TOLVANE_SYSROOT", previous);
    else
        qunsetenv("TOLVANE_SYSROOT");
}

TEST(DNSServiceProgram, CandidateLocations) {
    // The build tree's program comes last; nothing depends on the working folder.
    QStringList built;
#ifdef TOLVANE_DNS_BUILD_BINARY
    built << QStringLiteral(TOLVANE_DNS_BUILD_BINARY);
#endif
    EXPECT_EQ(DNSService::bundledBinaryCandidates(QStringLiteral("/opt/tolvane/bin")),
              strings({"/opt/tolvane/bin/TolvaneDNS", "/opt/tolvane/Resources/TolvaneDNS"}) + built);
    // Inside a bundle, Contents/Resources and Contents/MacOS are the first two already.
    EXPECT_EQ(DNSService::bundledBinaryCandidates(QStringLiteral("/Applications/Tolvane.app/Contents/MacOS")),
              strings({"/Applications/Tolvane.app/Contents/MacOS/TolvaneDNS",
                       "/Applications/Tolvane.app/Contents/Resources/TolvaneDNS"}) +
                  built);
    EXPECT_EQ(DNSService::bundledBinaryCandidates(std::nullopt), built);
}

} // namespace
