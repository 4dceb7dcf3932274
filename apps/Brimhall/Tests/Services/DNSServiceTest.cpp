/*
 * Drives LiveDNSService on a simulated host and checks what it leaves behind: commands run as root
 * and as the user, installed files, staging folders and status messages. In the DNSServiceTest
 * fixture, makeHost builds a host, a service and a free port together; a test then sets faults on
 * tools, runs a start, stop or refresh to its end and reads the host's journal. The journal runs
 * on across operations, so a test clears it before the step it wants to judge alone. The tests at
 * the end need no such host: they check the parsing of launchctl and lsof output, the property
 * list's exact text and the places searched for the program.
 */
#include "Services/LiveDNSService.h"
#include "ChineseText.h"
#include "Platform/SystemRoot.h"
#include "ServicesTestSupport.h"

#include <DNSConfigIO.h>
#include <TestSupport.h>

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
#include <unistd.h>

namespace {

// These are platform paths, without the simulated root. The journal reports commands in this form,
// so they compare directly; to open such a file a test first maps it with root.file().
const QString kBin = QStringLiteral("/Library/Application Support/Tolvane/bin/TolvaneDNS");
const QString kConfig = QStringLiteral("/Library/Application Support/Tolvane/dns/config.json");
const QString kPlist = QStringLiteral("/Library/LaunchDaemons/local.kerrowby.TolvaneDNS.plist");
// The domain and the label in one word, as bootout and print take it. bootstrap takes the domain
// and the property list's path as two arguments instead.
const QString kTarget = QStringLiteral("system/local.kerrowby.TolvaneDNS");
const QString kLaunchctl = QStringLiteral("/bin/launchctl");

// Compared character for character: 21 lines, so 20 line feeds, with none after the closing tag.
// Four of the five strings are paths under /Library and the fifth is the label; the tests of a
// changed root count on that.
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

// Worked out apart from the service, so that userConfigURL() has something to be checked against.
// The fixture deletes this folder whole before and after its tests.
QString userFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tolvane/dns");
}

// Blanks the record ids so that two configurations compare by content alone. It works on its own
// copy, so the caller's configuration keeps its ids.
dns::DNSServiceConfig withoutIds(dns::DNSServiceConfig config) {
    for (dns::DNSRecord& record : config.records)
        record.id = dns::Uuid();
    return config;
}

// Adds one record to those of the default configuration. The new record's id is random, so two
// calls with the same port give unequal results: a test must keep the object it wrote and compare
// with that.
dns::DNSServiceConfig sampleConfig(std::uint16_t port) {
    dns::DNSServiceConfig config = dns::DNSServiceConfig::defaultConfig();
    config.listenAddress = "127.0.0.1";
    config.forwarders.clear();
    config.domain = "demo.lan";
    config.listenPort = port;
    config.records.push_back(dns::DNSRecord{dns::Uuid::random(), dns::DNSRecordType::a, "mdc1", "10.0.1.10", ""});
    return config;
}

// Goes round the service, so that a file can be in place before a service is constructed and loads
// it.
void writeConfig(const QString& path, const dns::DNSServiceConfig& config) {
    dns::DNSConfigIO::save(config, QFile::encodeName(path).toStdString());
}

// A file that is absent or does not load gives no value, so a comparison with an expected
// configuration fails as a plain mismatch and no exception ends the test.
std::optional<dns::DNSServiceConfig> readConfig(const QString& path) {
    try {
        return dns::DNSConfigIO::load(QFile::encodeName(path).toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A file that cannot be opened reads as empty, just as an empty file does.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The temporary folder is shared with whatever else runs on the machine, so tests compare this
// list before and after an operation and do not expect it to be empty.
QStringList stagingFolders() {
    return QDir(QDir::tempPath()).entryList({QStringLiteral("TolvaneDNS-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// The program a start installs when nothing is replaced: the first executable built-in candidate.
QString builtProgram() {
    // Follows the candidates' order, because the journal must name the same source file. isFile()
    // is needed too, since a folder with its search bit set also counts as executable. When
    // nothing matches, the result is an empty name, which tests take as "not built".
    for (const QString& c : LiveDNSService::bundledBinaryCandidates(QCoreApplication::applicationDirPath()))
        if (QFileInfo(c).isExecutable() && QFileInfo(c).isFile())
            return c;
    return {};
}

// The shape of a journal command: the tool at index 0, its arguments after it. In "cp -f source
// target" the source is therefore value(2).
QStringList cmd(const QString& tool, const QStringList& arguments) {
    return QStringList{tool} + arguments;
}

// host and service are null until makeHost() runs, so start(), stop() and argsOf() need it first.
// Tests that only construct services make a SimRoot of their own instead.
class DNSServiceTest : public ::testing::Test {
protected:
    // A user's copy left by an earlier test would win over the system copy and the default when
    // the next service is constructed.
    void SetUp() override { QDir(userFolder()).removeRecursively(); }
    void TearDown() override { QDir(userFolder()).removeRecursively(); }

    // Declared before the service, so that it is destroyed after it.
    std::unique_ptr<ServicesHost> host;
    std::unique_ptr<LiveDNSService> service;
    quint16 port = 0;

    // A started service binds its port for real: each host gets a free one.
    void makeHost(ServicesHost::Privileges privileges = ServicesHost::Privileges::ready) {
        // One root at a time: a root put back when it is destroyed resets the system root.
        service.reset();
        // The explicit reset matters: assigning the result of make_unique alone would build the
        // second host while the first still lived.
        host.reset();
        host = std::make_unique<ServicesHost>(QStringLiteral("demo"), privileges);
        service = std::make_unique<LiveDNSService>();
        port = dnstest::freeUdpPort();
        // Changes the configuration in memory only; the file appears with the first save or start.
        service->setConfig(sampleConfig(port));
    }
    QString startedText() const { return QStringLiteral("DNS 服务已启动，正在监听端口 ") + QString::number(port); }
    // waitFor runs the event loop until the coroutine ends, so messages, flags and journal are
    // final when this returns.
    void start() { QCoro::waitFor(service->start(host->session.get())); }
    void stop() { QCoro::waitFor(service->stop(host->session.get())); }
    // isRunning() reports what the last probe found, so the probe has to run first.
    bool refreshed() {
        QCoro::waitFor(service->refreshStatus());
        return service->isRunning();
    }
    // A fault is matched against the arguments the tool really receives, where paths lie under the
    // simulated root. An argument with a leading slash is mapped and others stay: {unload, -w,
    // kPlist} changes in its third word, {bootout, kTarget} not at all.
    QJsonObject argsOf(const QStringList& arguments) const {
        QStringList mapped;
        for (const QString& a : arguments)
            mapped << (a.startsWith(QLatin1Char('/')) ? host->root.file(a) : a);
        return {{QStringLiteral("args"), QJsonArray::fromStringList(mapped)}};
    }
    // The effect can set the exit status, the output, a delay, and with "times" how often it
    // applies. Without "times" it is in force until clearFaults().
    void launchctlFault(const QStringList& arguments, const QJsonObject& effect) const {
        host->fault(QStringLiteral("launchctl"), argsOf(arguments), effect);
    }
};

// Works up the order of preference on one root: with no file the default is loaded, with a system
// copy beside an unusable user's copy the system one, and with two good files the user's.
TEST_F(DNSServiceTest, ConstructionLoadsUserThenSystemCopyThenDefault) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    {
        LiveDNSService service;
        // Ids are left out here because default records are compared with those of a separate
        // call. The checks against files below include them, so loading must keep the stored ids.
        EXPECT_EQ(withoutIds(service.config()), withoutIds(dns::DNSServiceConfig::defaultConfig()));
        EXPECT_EQ(service.config().records.size(), 1u);
        // Construction makes the folder but no file in it. The writes further down depend on that
        // folder, as SetUp removed it.
        EXPECT_TRUE(QFileInfo(userFolder()).isDir());
        EXPECT_FALSE(QFileInfo::exists(service.userConfigURL()));
        EXPECT_FALSE(QFileInfo::exists(root.file(kConfig)));
        EXPECT_FALSE(service.isRunning());
        EXPECT_FALSE(service.isBusy());
        EXPECT_EQ(service.lastMessage(), std::nullopt);
        EXPECT_EQ(service.userConfigURL(), userFolder() + QStringLiteral("/config.json"));
        // The system locations are reported as platform paths even while a simulated root is in
        // force.
        EXPECT_EQ(service.systemConfigURL(), kConfig);
        EXPECT_EQ(service.systemBinaryURL(), kBin);
        EXPECT_EQ(service.plistURL(), kPlist);
    }
    const dns::DNSServiceConfig system = sampleConfig(5300);
    writeConfig(root.file(kConfig), system);
    // Well-formed JSON that is not a whole configuration. It must be passed over in favour of the
    // system copy, neither thrown on nor half applied.
    QFile invalid(userFolder() + QStringLiteral("/config.json"));
    ASSERT_TRUE(invalid.open(QIODevice::WriteOnly));
    invalid.write("{\"listenPort\": 53}");
    invalid.close();
    EXPECT_EQ(LiveDNSService().config(), system);

    const dns::DNSServiceConfig user = sampleConfig(5400);
    writeConfig(userFolder() + QStringLiteral("/config.json"), user);
    EXPECT_EQ(LiveDNSService().config(), user);
}

TEST_F(DNSServiceTest, SaveWritesOnlyTheUsersCopy) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    LiveDNSService service;
    QSignalSpy configChanges(&service, &DNSService::configChanged);
    // The first call differs from the default and signals. The second passes a copy equal to the
    // current configuration and must not, hence one signal for two calls.
    service.setConfig(sampleConfig(5353));
    service.setConfig(dns::DNSServiceConfig(service.config()));
    EXPECT_EQ(configChanges.size(), 1);
    service.saveConfig();
    EXPECT_EQ(readConfig(service.userConfigURL()), service.config());
    EXPECT_EQ(service.lastMessage(), QStringLiteral("配置已保存"));
    EXPECT_FALSE(QFileInfo::exists(root.file(kConfig)));

    // A folder where the file should be: the error goes to the caller, the message stays.
    LiveDNSService failing;
    // A file of that name would stop mkpath, so it goes first. The folder is given a child because
    // a folder with contents cannot be replaced by renaming a file over it.
    QFile::remove(failing.userConfigURL());
    QDir().mkpath(failing.userConfigURL() + QStringLiteral("/blocked"));
    try {
        failing.saveConfig();
        ADD_FAILURE() << "saved over a folder";
    } catch (const DNSFileError& e) {
        EXPECT_FALSE(e.message().render(AppLanguage::zhHans).isEmpty());
        // The failure shows on the status line, in place of any earlier "saved".
        EXPECT_EQ(failing.lastMessage(), QStringLiteral("配置保存失败：") + e.message().render(AppLanguage::zhHans));
    }
}

TEST_F(DNSServiceTest, SettingsTheServiceCannotRunWithAreNeverWritten) {
    makeHost();
    const dns::DNSServiceConfig good = service->config();
    service->saveConfig();
    // Kept as raw bytes, so that even a rewrite with the same meaning but another layout would
    // show.
    const QByteArray saved = fileBytes(service->userConfigURL());
    // Each entry spoils one setting and names the message expected for it: a space in the domain,
    // an octet above 255, port 0, and two addresses inside a single forwarder entry.
    const struct {
        const char* key;
        std::function<void(dns::DNSServiceConfig&)> spoil;
    } cases[] = {
        {"dns.invalid.domain", [](dns::DNSServiceConfig& c) { c.domain = "bad domain"; }},
        {"dns.invalid.listen", [](dns::DNSServiceConfig& c) { c.listenAddress = "10.0.0.300"; }},
        {"dns.invalid.port", [](dns::DNSServiceConfig& c) { c.listenPort = 0; }},
        {"dns.invalid.forwarders", [](dns::DNSServiceConfig& c) { c.forwarders = {"1.1.1.1 9.9.9.9"}; }},
    };
    // render() without an argument follows this language; the Chinese text is asked for
    // explicitly.
    LanguageScope english(AppLanguage::english);
    for (const auto& c : cases) {
        // Begins from the good configuration again, so that one case's fault does not carry into
        // the next and decide its message.
        dns::DNSServiceConfig bad = good;
        c.spoil(bad);
        // A record change is what made the save: the record is kept in memory, the file keeps what it had.
        bad.records.push_back(dns::DNSRecord{dns::Uuid::random(), dns::DNSRecordType::a, "new", "10.0.1.11", ""});
        service->setConfig(bad);
        const UiText problem(c.key);
        const UiText notSaved("dns.status.notSaved", problem);
        try {
            service->saveConfig();
            ADD_FAILURE() << "saved with " << c.key;
        } catch (const DNSFileError& e) {
            EXPECT_EQ(e.message(), problem) << c.key;
        }
        // The status line is the key with the problem inside, so it reads whole in either language.
        EXPECT_EQ(service->lastMessage(), notSaved) << c.key;
        EXPECT_EQ(service->lastMessage()->render(), QStringLiteral("Configuration not saved: ") + problem.render())
            << c.key;
        EXPECT_EQ(service->lastMessage()->render(AppLanguage::zhHans),
                  QStringLiteral("配置未保存：") + problem.render(AppLanguage::zhHans))
            << c.key;
        EXPECT_EQ(fileBytes(service->userConfigURL()), saved) << c.key;
        // Refusing to write does not roll back: the edited settings and the new record stay in
        // memory.
        EXPECT_EQ(service->config(), bad);

        // A start saves first, so it ends there too: nothing is installed.
        host->root.clearJournal();
        start();
        EXPECT_EQ(service->lastMessage(), notSaved) << c.key;
        // Ending at the save means ending before the first mkdir, so no root command at all may
        // show.
        EXPECT_TRUE(host->rootCommands().isEmpty()) << c.key;
        EXPECT_EQ(fileBytes(service->userConfigURL()), saved) << c.key;
    }
}

TEST_F(DNSServiceTest, StartInstallsAndLoadsTheDaemonThenStopUnloadsIt) {
    makeHost();
    const QString program = builtProgram();
    ASSERT_FALSE(program.isEmpty()) << "the TolvaneDNS program is not built";
    // Attached before the start, because busy turns on and off within it: the two signals must be
    // true, then false.
    QSignalSpy busy(service.get(), &DNSService::isBusyChanged);
    const QStringList before = stagingFolders();

    start();
    EXPECT_EQ(service->lastMessage(), startedText());
    EXPECT_TRUE(service->isRunning());
    EXPECT_FALSE(service->isBusy());
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(busy[1][0].toBool());

    const QList<QStringList> commands = host->rootCommands();
    // An assertion that ends the test, since the lines below index into this list.
    ASSERT_EQ(commands.size(), 8);
    // The staging folder has a random name, so it is read back from the fourth command, which
    // copies the configuration out of it, then checked for form and place and used to build the
    // expected list.
    const QString staging = QFileInfo(commands[3].value(2)).path();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^TolvaneDNS-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(QFileInfo(staging).fileName())
            .hasMatch())
        << staging.toStdString();
    EXPECT_EQ(QFileInfo(staging).path(), QDir::tempPath());
    // The order carries meaning. Folders come before the copies, and ownership is set once the
    // three files are in place. The property list must be on disk before bootstrap reads it, and
    // bootout comes first because a label that is still loaded cannot be bootstrapped again. The
    // program is copied straight from where it was built; the two files the service writes itself
    // go through staging.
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
    // Found running: launchd names the job's process, which alone holds the port (and answers there).
    ASSERT_FALSE(host->userCommands(kLaunchctl).isEmpty());
    // last() is used because the start ends with its probe: launchd's view of the job, then the
    // sockets on the port.
    EXPECT_EQ(host->userCommands(kLaunchctl).last(), cmd(kLaunchctl, {QStringLiteral("print"), kTarget}));
    EXPECT_EQ(host->userCommands(QStringLiteral("/usr/sbin/lsof")).last(),
              cmd(QStringLiteral("/usr/sbin/lsof"),
                  {QStringLiteral("-nP"), QStringLiteral("-iUDP:") + QString::number(port)}));

    EXPECT_EQ(fileBytes(host->root.file(kBin)), fileBytes(program));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(host->root.file(kBin)).constData(), &st), 0);
    // The mask drops the file type and keeps the permission bits, including set-user-id,
    // set-group-id and sticky, so that none of those may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // The installed copy and the user's copy must both equal the configuration in memory, which
    // shows that the start saved first and then installed what it had saved.
    EXPECT_EQ(readConfig(host->root.file(kConfig)), service->config());
    EXPECT_EQ(QString::fromUtf8(fileBytes(host->root.file(kPlist))), service->plistXML());
    EXPECT_EQ(readConfig(service->userConfigURL()), service->config());

    // Without this the commands of the start would stand in front of those of the stop.
    host->root.clearJournal();
    stop();
    // The boot-out succeeded, so the unload fallback must not appear.
    EXPECT_EQ(host->rootCommands(), QList<QStringList>{cmd(kLaunchctl, {QStringLiteral("bootout"), kTarget})});
    // Nothing loaded any more: print fails, the listing does not name it, so nobody asks for its port.
    EXPECT_EQ(host->userCommands(kLaunchctl), (QList<QStringList>{cmd(kLaunchctl, {QStringLiteral("print"), kTarget}),
                                                                  cmd(kLaunchctl, {QStringLiteral("list")})}));
    EXPECT_TRUE(host->userCommands(QStringLiteral("/usr/sbin/lsof")).isEmpty());
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(service->lastMessage(), QStringLiteral("DNS 服务已停止"));
    EXPECT_TRUE(QFileInfo::exists(host->root.file(kPlist))) << "stopping removes no file";

    // A second start goes through the same steps; its boot-out of a job that is gone is ignored.
    start();
    EXPECT_EQ(service->lastMessage(), startedText());
}

// A second start or a stop while a start runs is turned away: the job is staged and loaded once.
TEST_F(DNSServiceTest, OneStartOrStopAtATime) {
    makeHost();
    ASSERT_FALSE(builtProgram().isEmpty()) << "the TolvaneDNS program is not built";
    // The coroutine runs up to its first wait before control comes back, so the service is already
    // busy on the next line. The task has to be kept and awaited at the end, as the two calls
    // below overlap with it.
    QCoro::Task<void> first = service->start(host->session.get());
    ASSERT_TRUE(service->isBusy());
    QCoro::waitFor(service->start(host->session.get()));
    QCoro::waitFor(service->stop(host->session.get()));
    QCoro::waitFor(std::move(first));
    // The message is the first start's own, so the calls turned away did not leave one over it.
    EXPECT_EQ(service->lastMessage(), startedText());
    EXPECT_TRUE(service->isRunning());
    const QList<QStringList> commands = host->rootCommands();
    // A second start let through would add another bootstrap, and a stop let through another
    // bootout, so one of each shows that both were refused.
    EXPECT_EQ(commands.count(cmd(kLaunchctl, {QStringLiteral("bootstrap"), QStringLiteral("system"), kPlist})), 1);
    EXPECT_EQ(commands.count(cmd(kLaunchctl, {QStringLiteral("bootout"), kTarget})), 1);
    stop();
    EXPECT_FALSE(service->isRunning());
}

TEST_F(DNSServiceTest, StopFallsBackToUnloadAndStillReports) {
    makeHost();
    stop(); // nothing loaded: boot-out fails, unload -w fails too, both only tried
    // unload -w appears only because the boot-out failed. Although both failed, the message says
    // stopped: it follows what the probe finds, not the exit statuses.
    EXPECT_EQ(host->rootCommands(),
              (QList<QStringList>{cmd(kLaunchctl, {QStringLiteral("bootout"), kTarget}),
                                  cmd(kLaunchctl, {QStringLiteral("unload"), QStringLiteral("-w"), kPlist})}));
    EXPECT_EQ(service->lastMessage(), QStringLiteral("DNS 服务已停止"));
    EXPECT_FALSE(service->isBusy());

    // A daemon that neither boot-out nor unload stops is still found running.
    start();
    ASSERT_TRUE(service->isRunning());
    // With both ways of stopping made to fail, the daemon really stays up, and the probe after
    // them must say so.
    launchctlFault({QStringLiteral("bootout"), kTarget}, {{QStringLiteral("exit"), 5}});
    launchctlFault({QStringLiteral("unload"), QStringLiteral("-w"), kPlist}, {{QStringLiteral("exit"), 5}});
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
    // Skips the six install commands (mkdir, cp, chmod, cp, cp, chown) to reach the loading steps.
    // load -w follows only since bootstrap failed.
    EXPECT_EQ(host->rootCommands().mid(6),
              (QList<QStringList>{cmd(kLaunchctl, {QStringLiteral("bootout"), kTarget}),
                                  cmd(kLaunchctl, {QStringLiteral("bootstrap"), QStringLiteral("system"), kPlist}),
                                  cmd(kLaunchctl, {QStringLiteral("load"), QStringLiteral("-w"), kPlist})}));
    EXPECT_EQ(service->lastMessage(), startedText());
    EXPECT_TRUE(service->isRunning());

    // Both failing: load -w's error output, else its exit status.
    struct Case {
        const char* stderrText;
        const char* message;
    };
    // The first case expects the tool's error text without its line feed; the second has no text,
    // so the message is made from exit status 5.
    for (const Case& c : {Case{"Load failed: 5: Input/output error\n", "Load failed: 5: Input/output error"},
                          Case{"", "命令失败(退出码 5)"}}) {
        // Removes the faults of the previous round, whose load -w answer would otherwise still be
        // set.
        host->root.clearFaults();
        launchctlFault({QStringLiteral("bootstrap"), QStringLiteral("system"), kPlist}, {{QStringLiteral("exit"), 5}});
        launchctlFault({QStringLiteral("load"), QStringLiteral("-w"), kPlist},
                       {{QStringLiteral("exit"), 5}, {QStringLiteral("stderr"), QString::fromUtf8(c.stderrText)}});
        host->root.clearJournal();
        start();
        EXPECT_EQ(service->lastMessage(), QString::fromUtf8(c.message));
        EXPECT_FALSE(service->isBusy());
        // A failure while loading does not end the operation early: launchd is still asked about
        // the job.
        EXPECT_FALSE(host->userCommands(kLaunchctl).isEmpty()) << "the failed start still probes";
    }
}

TEST_F(DNSServiceTest, RefusedRootCommandsEndTheOperationAfterStaging) {
    struct Case {
        ServicesHost::Privileges privileges;
        const char* message;
    };
    // Privileges are fixed when the host is made, so each case builds a new one.
    for (const Case& c : {Case{ServicesHost::Privileges::signedOut, "尚未登录管理员账户"},
                          Case{ServicesHost::Privileges::notReady, "管理员权限未就绪，请注销后重新登录"}}) {
        makeHost(c.privileges);
        const QStringList before = stagingFolders();
        start();
        EXPECT_EQ(service->lastMessage(), QString::fromUtf8(c.message));
        EXPECT_FALSE(service->isBusy());
        // The refusal comes after the files were staged, so this shows that the folder is removed
        // on the failing path too.
        EXPECT_EQ(stagingFolders(), before);
        EXPECT_TRUE(host->rootCommands().isEmpty());
        // Probing needs no root rights, so it goes ahead although the root commands were refused.
        EXPECT_FALSE(host->userCommands(kLaunchctl).isEmpty()) << "probed";
        EXPECT_TRUE(QFileInfo::exists(service->userConfigURL())) << "saved before installing";

        service->setConfig(sampleConfig(port + 1)); // any change: the next message must come from the stop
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
    // Removed so that its return at the end proves this start saved the configuration before it
    // looked for the program.
    QFile::remove(service->userConfigURL());

    // Replaces the built-in candidates with one path that does not exist.
    service->setBinaryCandidates(QStringList{host->root.file(QStringLiteral("/nowhere/TolvaneDNS"))});
    start();
    EXPECT_EQ(service->lastMessage(), QStringLiteral("找不到 TolvaneDNS 程序，请先用脚本重新构建应用"));
    // The flag still holds what the first start found. This failure comes before any install step
    // and runs no probe, so the daemon and what is shown of it stay as they were.
    EXPECT_TRUE(service->isRunning());
    EXPECT_FALSE(service->isBusy());
    EXPECT_TRUE(host->root.journal().isEmpty()) << "nothing installed and no probe";
    EXPECT_TRUE(QFileInfo::exists(service->userConfigURL()));
}

TEST_F(DNSServiceTest, AFailedSaveEndsTheStart) {
    makeHost();
    QFile::remove(service->userConfigURL());
    // A folder with contents in the file's place makes the save fail inside the start.
    QDir().mkpath(service->userConfigURL() + QStringLiteral("/blocked"));
    start();
    ASSERT_TRUE(service->lastMessage());
    EXPECT_NE(service->lastMessage(), QStringLiteral("配置已保存"));
    EXPECT_FALSE(service->lastMessage()->isEmpty());
    EXPECT_TRUE(host->rootCommands().isEmpty());
    // Unlike a start that finds no program, one whose save fails still asks launchd about the job.
    EXPECT_FALSE(host->userCommands(kLaunchctl).isEmpty()) << "probed";
    EXPECT_FALSE(service->isBusy());
}

TEST_F(DNSServiceTest, AFailingInstallCommandEndsTheStartWithItsError) {
    makeHost();
    const QStringList before = stagingFolders();
    struct Case {
        const char* tool;
        const char* stderrText;
        int ran; // root commands up to the failing one
        const char* message;
    };
    // The counts come from the install order: chmod is the third root command, after mkdir and the
    // first cp, and chown is the sixth. The failing command is itself counted.
    for (const Case& c : {Case{"chmod", "", 3, "命令失败(退出码 1)"},
                          Case{"chown", "chown: wheel: illegal group name\n", 6, "chown: wheel: illegal group name"}}) {
        host->root.clearFaults();
        host->root.clearJournal();
        // No arguments are given, so the fault applies to the tool whatever it is called with.
        host->fault(QString::fromLatin1(c.tool), {},
                    {{QStringLiteral("exit"), 1}, {QStringLiteral("stderr"), QString::fromUtf8(c.stderrText)}});
        start();
        EXPECT_EQ(service->lastMessage(), QString::fromUtf8(c.message)) << c.tool;
        EXPECT_EQ(host->rootCommands().size(), c.ran) << c.tool << ": nothing after the failing step ran";
        EXPECT_FALSE(service->isRunning()) << c.tool;
        EXPECT_FALSE(service->isBusy()) << c.tool;
        EXPECT_EQ(stagingFolders(), before) << c.tool;
    }

    // The real mkdir, with a file where the program's folder goes.
    host->root.clearFaults();
    host->root.clearJournal();
    // The cases above ran the real mkdir, so the folder exists by now and must go before a file
    // can take its name.
    QDir(host->root.file(QStringLiteral("/Library/Application Support/Tolvane/bin"))).removeRecursively();
    QFile blocker(host->root.file(QStringLiteral("/Library/Application Support/Tolvane/bin")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start();
    ASSERT_TRUE(service->lastMessage());
    // The wording after this start belongs to the machine's own mkdir, so only the fixed part is
    // looked for, inside the message the service shows.
    EXPECT_TRUE(
        service->lastMessage()->render(AppLanguage::zhHans).contains(QStringLiteral("mkdir: cannot create directory")))
        << service->lastMessage()->render(AppLanguage::zhHans).toStdString();
    EXPECT_EQ(host->rootCommands().size(), 1);
    EXPECT_FALSE(service->isRunning());
}

TEST_F(DNSServiceTest, ARootCommandPastItsLimitEndsTheStart) {
    makeHost();
    const QStringList before = stagingFolders();
    // The chmod takes 9 seconds, longer than the service waits for it.
    host->fault(QStringLiteral("chmod"), {}, {{QStringLiteral("sleep"), 9}});
    start();
    // The message names the tool by its real location under the simulated root, so the expected
    // text is mapped in the same way.
    EXPECT_EQ(service->lastMessage(),
              QStringLiteral("命令超时：") + Platform::systemPath(QStringLiteral("/bin/chmod")));
    // mkdir, cp and the chmod itself, which is in the journal although it did not finish in time.
    EXPECT_EQ(host->rootCommands().size(), 3) << "nothing after the chmod ran";
    EXPECT_EQ(stagingFolders(), before);
    EXPECT_FALSE(host->userCommands(kLaunchctl).isEmpty()) << "probed";
    EXPECT_FALSE(service->isBusy());
}

TEST_F(DNSServiceTest, OnlyALiveServiceThatAnswersCountsAsRunning) {
    makeHost();
    const QString lsof = QStringLiteral("/usr/sbin/lsof");
    const QString portText = QString::number(port);
    // An output left without a value means that tool answers as it normally would. The list of
    // probes matters as much as the result, since it shows at which step the service made up its
    // mind.
    struct Case {
        const char* name;
        std::optional<QJsonObject> print, sockets, list;
        QStringList probes; // tools that ran, in order
    };
    // Builds a fault that prints the text and exits with the status, 0 unless given.
    const auto out = [](const QString& text, int status = 0) {
        return QJsonObject{{QStringLiteral("stdout"), text}, {QStringLiteral("exit"), status}};
    };
    // The test's own process: surely alive, yet not answering DNS on the port, so a live pid alone
    // must not be enough.
    const QString ourPid = QString::number(::getpid());
    // A print that succeeds with a pid leads on to lsof; one without a pid settles the matter at
    // once. A print that fails or takes 4 s against its limit of 3 s leads to the listing instead.
    // There the label with "-" for its pid means loaded but not running, so lsof is not asked. In
    // the case of /usr/sbin/named, pid 77 does hold the port, and it is the program's name that
    // rules it out.
    const Case cases[] = {
        {"nothing loaded", std::nullopt, std::nullopt, std::nullopt, {kLaunchctl, kLaunchctl}},
        {"loaded, not running",
         out(QStringLiteral("\tstate = spawn scheduled\n\tlast exit code = 1\n")),
         std::nullopt,
         std::nullopt,
         {kLaunchctl}},
        {"a pid that answers nothing",
         out(QStringLiteral("\tstate = running\n\tprogram = /x/TolvaneDNS\n\tpid = ") + ourPid),
         std::nullopt,
         std::nullopt,
         {kLaunchctl, lsof}},
        {"another process holds the port",
         out(QStringLiteral("\tprogram = /x/TolvaneDNS\n\tpid = 77\n")),
         out(QStringLiteral(
                 "COMMAND PID USER FD TYPE DEVICE SIZE/OFF NODE NAME\nmDNSRespo 1 _mdns 3u IPv4 0x1 0t0 UDP *:") +
             portText + QLatin1Char('\n')),
         std::nullopt,
         {kLaunchctl, lsof}},
        {"a job that is not the DNS program",
         out(QStringLiteral("\tprogram = /usr/sbin/named\n\tpid = 77\n")),
         out(QStringLiteral("named 77 root 3u IPv4 0x1 0t0 UDP *:") + portText + QLatin1Char('\n')),
         std::nullopt,
         {kLaunchctl, lsof}},
        {"the label in the listing alone",
         out(QString(), 113),
         std::nullopt,
         out(QStringLiteral("PID\tStatus\tLabel\n-\t0\tlocal.kerrowby.TolvaneDNS\n")),
         {kLaunchctl, kLaunchctl}},
        {"a print past its 3 s",
         QJsonObject{{QStringLiteral("stdout"), QStringLiteral("pid = 77\n")}, {QStringLiteral("sleep"), 4}},
         std::nullopt,
         std::nullopt,
         {kLaunchctl, kLaunchctl}},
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
        // New spies for each case. A refresh that finds nothing new must be silent: neither busy
        // nor the message may change.
        QSignalSpy busy(service.get(), &DNSService::isBusyChanged);
        QSignalSpy messages(service.get(), &DNSService::lastMessageChanged);
        EXPECT_FALSE(refreshed()) << c.name;
        QStringList ran;
        for (const JournalEntry& e : host->root.journal())
            ran << e.tool;
        EXPECT_EQ(ran, c.probes) << c.name;
        EXPECT_TRUE(busy.isEmpty() && messages.isEmpty()) << c.name;
    }

    // A real daemon is found; the same daemon beside another holder of its port is not.
    host->root.clearFaults();
    start();
    ASSERT_TRUE(service->isRunning())
        << service->lastMessage().value_or(UiText()).render(AppLanguage::zhHans).toStdString();
    EXPECT_TRUE(refreshed());
    host->fault(QStringLiteral("lsof"), {},
                out(QStringLiteral("mDNSRespo 1 _mdns 3u IPv4 0x1 0t0 UDP *:") + portText + QLatin1Char('\n')));
    EXPECT_FALSE(refreshed());
}

TEST(DNSServiceProbeParsing, ToolOutputs) {
    using namespace DNSServiceProbe;
    const JobState running = parsePrint(
        QStringLiteral("system/local.kerrowby.TolvaneDNS = {\n\tactive count = 1\n\tstate = running\n\n"
                       "\tprogram = /Library/Application Support/Tolvane/bin/TolvaneDNS\n\truns = 2\n\tpid = 4242\n"
                       "\tlast exit code = 1\n}\n"));
    // The fields are, in order: loaded, pid, program, last exit status. The number of runs and the
    // state line are not kept.
    EXPECT_EQ(running,
              (JobState{true, 4242, QStringLiteral("/Library/Application Support/Tolvane/bin/TolvaneDNS"), 1}));
    // Output without a pid still counts as loaded, and "(never exited)" is no number, so the exit
    // status has no value.
    EXPECT_EQ(parsePrint(QStringLiteral("\tstate = spawn scheduled\n\tlast exit code = (never exited)\n")),
              (JobState{true, std::nullopt, QString(), std::nullopt}));

    const QString listing =
        QStringLiteral("PID\tStatus\tLabel\n412\t0\tcom.apple.xsan\n-\t78\tlocal.kerrowby.TolvaneDNS\n");
    // "-" gives no pid, and 78 is taken as the last exit status. In the next check the job has pid
    // 412 and the 0 beside it is not reported as an exit status.
    EXPECT_EQ(parseList(listing, QStringLiteral("local.kerrowby.TolvaneDNS")), (JobState{true, std::nullopt, {}, 78}));
    EXPECT_EQ(parseList(listing, QStringLiteral("com.apple.xsan")), (JobState{true, 412, {}, std::nullopt}));
    // The label has to match whole; a leading part of a listed label finds nothing.
    EXPECT_FALSE(parseList(listing, QStringLiteral("local.kerrowby")).loaded);

    const QString sockets = QStringLiteral(
        "COMMAND       PID USER       FD  TYPE   DEVICE SIZE/OFF NODE NAME\n"
        "TolvaneDN    5743 root        3u  IPv4    99810      0t0  UDP 127.0.0.1:15353\n"
        "python3      6103 alice       3u  IPv4    85813      0t0  UDP *:153530\n"
        "dig          7001 alice       3u  IPv4    85814      0t0  UDP 127.0.0.1:40000->127.0.0.1:15353\n");
    // Asking for 15353 must not match *:153530, which merely begins with the same digits, nor the
    // dig line, where 15353 is the far end and the local port is 40000. lsof shortens long command
    // names, hence "TolvaneDN".
    EXPECT_EQ(parseLsof(sockets, 15353),
              (QList<SocketHolder>{{QStringLiteral("TolvaneDN"), 5743, QStringLiteral("127.0.0.1")}}));

    // Another process on the port stops the service only where their addresses meet.
    struct Case {
        const char* holder;
        const char* listen;
        bool blocks;
    };
    for (const Case& c :
         {Case{"*", "127.0.0.1", true}, Case{"127.0.0.1", "127.0.0.1", true}, Case{"10.0.1.10", "0.0.0.0", true},
          Case{"10.0.1.10", "", true}, Case{"10.0.1.10", "127.0.0.1", false}, Case{"[::1]", "127.0.0.1", false},
          Case{"[::1]", "0.0.0.0", false}})
        EXPECT_EQ(blocksListenAddress(QLatin1String(c.holder), QLatin1String(c.listen)), c.blocks)
            << c.holder << " / " << c.listen;

    // With two failures in the log the later one is returned, without its fixed start and without
    // the configuration line that follows it.
    EXPECT_EQ(
        lastFailureLine(QStringLiteral("TolvaneDNS listening on 0.0.0.0:53 zone=a\n"
                                       "TolvaneDNS 启动失败: first\n配置: /x\n"
                                       "TolvaneDNS 启动失败: 无法绑定 DNS 端口 0.0.0.0:53：端口已被占用（EADDRINUSE）\n"
                                       "配置: /x\n")),
        QStringLiteral("无法绑定 DNS 端口 0.0.0.0:53：端口已被占用（EADDRINUSE）"));
    EXPECT_EQ(lastFailureLine(QStringLiteral("TolvaneDNS listening on 0.0.0.0:53 zone=a\n")), std::nullopt);

    // The program's reasons in the application's words, told by the error's name or the line's fixed start.
    struct Reason {
        const char* description;
        const char* listen;
        UiText expected;
    };
    const Reason reasons[] = {
        {"无法绑定 DNS 端口 127.0.0.1:10057：端口已被占用（EADDRINUSE）", "127.0.0.1",
         UiText("dns.failure.portInUse", qint64(10057))},
        {"无法绑定 DNS 端口 0.0.0.0:10057：没有权限（1024 以下的端口需要 root）（EACCES）", "",
         UiText("dns.failure.permission", qint64(10057))},
        {"无法绑定 DNS 端口 10.9.9.9:10057：本机没有这个地址（EADDRNOTAVAIL）", "10.9.9.9",
         UiText("dns.failure.addressUnavailable", QStringLiteral("10.9.9.9"))},
        {"无效监听地址：127.0.0.1 ", "127.0.0.1 ", UiText("dns.failure.invalidAddress", QStringLiteral("127.0.0.1 "))},
        {"DNS configuration: records[0] is not an object", "", UiText("dns.failure.configUnreadable")},
        {"内存不足", "", UiText("dns.failure.outOfMemory")},
        {"CNAME 记录不能与其他记录同名：www.demo.lan.", "", UiText("dns.failure.other")},
    };
    for (const Reason& r : reasons)
        EXPECT_EQ(failureReason(QString::fromUtf8(r.description), QString::fromUtf8(r.listen), 10057), r.expected)
            << r.description;
}

TEST_F(DNSServiceTest, AProgramOthersCouldChangeIsRefused) {
    makeHost();
    // A copy inside the root, so that its permissions and its folder's can be changed without
    // touching the built program.
    const QString copy = host->root.path() + QStringLiteral("/build/TolvaneDNS");
    QDir().mkpath(QFileInfo(copy).path());
    ASSERT_TRUE(QFile::copy(builtProgram(), copy));
    // Mode 0775 lets the group write, which is enough for a refusal; the folder is still untouched
    // here.
    ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0775), 0);
    service->setBinaryCandidates(QStringList{copy});
    start();
    EXPECT_EQ(service->lastMessage(), QStringLiteral("拒绝安装 TolvaneDNS 程序：") + copy +
                                          QStringLiteral(" 不属于 root 或当前用户，或它及其所在文件夹可被他人改写"));
    EXPECT_TRUE(host->rootCommands().isEmpty()) << "nothing installed";

    // A safe file in a folder others may write is refused too: anyone could put another program in its place.
    ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0755), 0);
    // The file's own mode has just been put right, so the second refusal can only come from the
    // folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(copy).path());
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    start();
    EXPECT_EQ(service->lastMessage(), QStringLiteral("拒绝安装 TolvaneDNS 程序：") + copy +
                                          QStringLiteral(" 不属于 root 或当前用户，或它及其所在文件夹可被他人改写"));
    EXPECT_TRUE(host->rootCommands().isEmpty()) << "nothing installed";

    // The next safe candidate is taken.
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    start();
    EXPECT_EQ(service->lastMessage(), startedText());
    // Index 1 is the cp of the program and value(2) its source. This source lies under the
    // simulated root, so the journal shows it without the root's path.
    EXPECT_EQ(host->rootCommands().value(1).value(2), QStringLiteral("/build/TolvaneDNS"));
}

TEST(DNSServicePlist, ExactTextAndPathsUnderTheRoot) {
    // An unset variable reads as empty, so whether it was set is remembered separately. The checks
    // below do not end the test when they fail, which makes sure the restoring lines at the end
    // are reached.
    const QByteArray previous = qgetenv("TOLVANE_SYSROOT");
    const bool hadRoot = qEnvironmentVariableIsSet("TOLVANE_SYSROOT");
    qunsetenv("TOLVANE_SYSROOT");
    // One service serves all the checks, which shows that the root is looked up when the text is
    // made and not when the service is constructed.
    LiveDNSService service;
    EXPECT_EQ(service.plistXML(), QString::fromUtf8(kPlistText));
    EXPECT_EQ(service.plistXML(), service.plistXML());
    EXPECT_FALSE(service.plistXML().endsWith(QLatin1Char('\n')));
    EXPECT_EQ(service.plistXML().count(QLatin1Char('\n')), 20);

    qputenv("TOLVANE_SYSROOT", "/tmp/sim root");
    // The pattern catches the four paths and leaves the label alone. The space in the root's name
    // goes into the XML as it is.
    EXPECT_EQ(service.plistXML(),
              QString::fromUtf8(kPlistText)
                  .replace(QStringLiteral("<string>/Library"), QStringLiteral("<string>/tmp/sim root/Library")));
    // A root whose name holds markup cannot change the list's structure.
    qputenv("TOLVANE_SYSROOT", "/tmp/a&b</string><string>-x");
    const QString text = service.plistXML();
    EXPECT_TRUE(text.contains(
        QStringLiteral("<string>/tmp/a&amp;b&lt;/string&gt;&lt;string&gt;-x/Library/Logs/TolvaneDNS.log</string>")));
    // The label, two arguments and two log paths. Left unescaped, the root's name would add one
    // more to each of the four paths and bring the count to 9.
    EXPECT_EQ(text.count(QStringLiteral("<string>")), 5);

    // The environment belongs to the whole process, so other tests in the same program would see a
    // root left behind here.
    if (hadRoot)
        qputenv("TOLVANE_SYSROOT", previous);
    else
        qunsetenv("TOLVANE_SYSROOT");
}

TEST(DNSServiceProgram, CandidateLocations) {
    // Only the application's own folder and its libexec sibling; the build tree's program in debug builds only.
    QStringList built;
#if defined(TOLVANE_DNS_BUILD_BINARY) && !defined(NDEBUG)
    // Added under the same condition as the comment above states, so that the expected lists hold
    // in debug and release builds alike.
    built << QStringLiteral(TOLVANE_DNS_BUILD_BINARY);
#endif
    EXPECT_EQ(LiveDNSService::bundledBinaryCandidates(QStringLiteral("/opt/tolvane/bin")),
              strings({"/opt/tolvane/bin/TolvaneDNS", "/opt/tolvane/libexec/TolvaneDNS"}) + built);
    // A folder named Contents/MacOS is an application bundle, where Resources is searched as a
    // third place, after the program's own folder and libexec.
    EXPECT_EQ(LiveDNSService::bundledBinaryCandidates(QStringLiteral("/Applications/Tolvane.app/Contents/MacOS")),
              strings({"/Applications/Tolvane.app/Contents/MacOS/TolvaneDNS",
                       "/Applications/Tolvane.app/Contents/libexec/TolvaneDNS",
                       "/Applications/Tolvane.app/Contents/Resources/TolvaneDNS"}) +
                  built);
    // With no application folder there is nothing to search beside it, so at most the build tree's
    // program is left.
    EXPECT_EQ(LiveDNSService::bundledBinaryCandidates(std::nullopt), built);
}

} // namespace
