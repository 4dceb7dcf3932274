// Host facts, the SAN identity defaults and the deployment probe.
#include "ChineseText.h"
#include "SimRoot.h"

#include "Localization/LanguageManager.h"
#include "Services/SystemDiscovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QSysInfo>
#include <gtest/gtest.h>

using namespace SystemDiscovery;
using MDS = HostDeploymentStatus::MDSStatus;
using OD = HostDeploymentStatus::ODStatus;

namespace {

// A rule for the simulated host: a run of this tool with exactly these arguments prints the given
// text and ends with the given code, in place of the profile's own answer.
QJsonObject fault(const char* tool, const QStringList& args, const QString& out, int exit = 0) {
    return {{QStringLiteral("tool"), QString::fromLatin1(tool)},
            {QStringLiteral("args"), QJsonArray::fromStringList(args)},
            {QStringLiteral("stdout"), out},
            {QStringLiteral("exit"), exit}};
}

// The absolute path is mapped into the simulated root, so the real system folders are not touched.
// Folders on the way are made as needed. Truncating lets a test replace a configuration it wrote
// before, and no part of a longer old file stays behind.
void writeFile(const SimRoot& root, const QString& absolute, const QByteArray& bytes) {
    const QString path = root.file(absolute);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Wraps keys and values in a property list whose root is a dictionary. An empty body is valid and
// gives an empty dictionary.
QByteArray plist(const QByteArray& dictBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictBody + "</dict></plist>\n";
}

// QSettings values outlive a test and even the process, and the simulated root does not reset
// them. The tests that use them therefore clear these keys at the start, against leftovers, and
// again at the end, for the tests that follow.
void clearSanDefaults() {
    QSettings settings;
    for (const char* key : {"san.name", "san.adminName", "san.adminEmail", "san.metadataNetwork", "san.createdAt",
                            "san.odMaster", "san.odSearchPath"})
        settings.remove(QLatin1String(key));
}

// Holds English for one scope and then sets simplified Chinese, whatever was set before. Texts
// checked while it is alive must be the English ones.
struct English {
    English() { LanguageManager::shared().setLanguage(AppLanguage::english); }
    ~English() { LanguageManager::shared().setLanguage(AppLanguage::zhHans); }
};

// A finished run as a reader gets it.
ProcessTimeout::Result ran(const QString& out, int exit = 0, const QString& err = QString()) {
    // The last member is the time-out flag. Rows that need a time-out write out the whole result
    // instead of calling this.
    return {exit, out, err, false};
}

// These argument lists must match the calls exactly, because a simulated answer is chosen by tool
// and arguments together.
const QStringList kGetHostName{QStringLiteral("--get"), QStringLiteral("HostName")};
const QStringList kGetLocalHostName{QStringLiteral("--get"), QStringLiteral("LocalHostName")};
const QStringList kGetComputerName{QStringLiteral("--get"), QStringLiteral("ComputerName")};

} // namespace

// scutil can print "not set" where a name is expected, in any case of letters, so the text must be
// tested before it is used. A hyphen inside a label is allowed, a space or a colon is not.
TEST(HostName, AnswersThatCount) {
    EXPECT_TRUE(isUsableHostNameAnswer(QStringLiteral("mdc1.demo.lan")));
    EXPECT_FALSE(isUsableHostNameAnswer(QString()));
    EXPECT_FALSE(isUsableHostNameAnswer(QStringLiteral("HostName: not set")));
    EXPECT_FALSE(isUsableHostNameAnswer(QStringLiteral("LocalHostName: NOT SET")));
    // Any one line is not a host name: only labels joined by dots are.
    EXPECT_FALSE(isUsableHostNameAnswer(QStringLiteral("SCDynamicStore: no server")));
    EXPECT_FALSE(isUsableHostNameAnswer(QStringLiteral("mdc 1")));
    EXPECT_TRUE(isUsableHostNameAnswer(QStringLiteral("mdc-1")));
}

// The names are asked for in the order HostName, LocalHostName, ComputerName, and the machine's
// own host name comes last. Each step below takes away one more answer and checks that the next
// one is used.
TEST(HostName, FallsThroughScutilsThreeNames) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    EXPECT_EQ(scutilHostName(), QStringLiteral("mdc1.demo.lan"));

    root.addFault(fault("scutil", kGetHostName, QStringLiteral("HostName: not set\n"), 1));
    EXPECT_EQ(scutilHostName(), QStringLiteral("mdc1"));

    // The earlier rule for HostName still holds, so with this one both of the first two names are
    // unusable. This run exits with 0, so it is the text that rules it out, despite its capitals
    // and surrounding spaces.
    root.addFault(fault("scutil", kGetLocalHostName, QStringLiteral("  LocalHostName: NOT SET \n")));
    root.addFault(fault("scutil", kGetComputerName, QStringLiteral("Computer not set yet\n")));
    EXPECT_EQ(scutilHostName(), QStringLiteral("Computer not set yet")) << "the computer name is not tested for it";

    root.clearFaults();
    // With all three queries failed the result comes from Qt instead, so callers still get a name.
    root.addFault(fault("scutil", kGetHostName, QString(), 1));
    root.addFault(fault("scutil", kGetLocalHostName, QString(), 1));
    root.addFault(fault("scutil", kGetComputerName, QStringLiteral(" \n"), 1));
    EXPECT_EQ(scutilHostName(), QSysInfo::machineHostName());

    // A name printed by a run that failed is no name.
    root.clearFaults();
    root.addFault(fault("scutil", kGetHostName, QStringLiteral("mdc9.demo.lan\n"), 1));
    root.addFault(fault("scutil", kGetLocalHostName, QString(), 1));
    root.addFault(fault("scutil", kGetComputerName, QStringLiteral("Studio\n"), 1));
    // hostNameSetting gives no fallback: its absent result tells a caller that nothing is set,
    // where scutilHostName would hide that behind the machine's name.
    EXPECT_EQ(hostNameSetting(), std::nullopt);
    EXPECT_EQ(scutilHostName(), QSysInfo::machineHostName());
}

// Tests the first filter, which looks at the run and not at the meaning of the text. A computer
// name may contain spaces and an apostrophe, so such a line passes here; whether it can serve as a
// host name is decided by isUsableHostNameAnswer. White space at the ends is trimmed, and a second
// line makes the answer void.
TEST(HostName, ScutilAnswerIsOneLineOfACleanRun) {
    const struct {
        ProcessTimeout::Result run;
        std::optional<QString> answer;
    } cases[] = {
        {ran(QStringLiteral("mdc1.demo.lan\n")), QStringLiteral("mdc1.demo.lan")},
        {ran(QStringLiteral("  Anna's Mac Pro \n")), QStringLiteral("Anna's Mac Pro")},
        {ran(QStringLiteral("HostName: not set\n"), 1), std::nullopt},
        {ran(QStringLiteral("mdc1.demo.lan\n"), 1), std::nullopt},
        {ran(QString(), 0, QStringLiteral("mdc1.demo.lan")), std::nullopt},
        {ran(QString(), 1, QStringLiteral("SCPreferencesCreate() failed: Permission denied")), std::nullopt},
        {ran(QStringLiteral("mdc1.demo.lan\nSCDynamicStore: no server\n")), std::nullopt},
        {{0, QStringLiteral("mdc1.demo.lan\n"), QString(), true}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readScutilAnswer(c.run), c.answer) << qPrintable(c.run.stdoutText) << " exit " << c.run.exitCode;
}

// The first IPv4 address that is not on the loopback is the answer, in the order in which ifconfig
// lists the interfaces. The output is trusted as a whole or not at all: a foreign line or a
// malformed "inet" line voids it, even if a good interface follows.
TEST(HostFacts, IfconfigReadByTheShapeOfItsLines) {
    const QString lo0 = QStringLiteral("lo0: flags=8049<UP,LOOPBACK,RUNNING,MULTICAST> mtu 16384\n"
                                       "\toptions=1203<RXCSUM,TXCSUM,TXSTATUS,SW_TIMESTAMP>\n"
                                       "\tinet 127.0.0.1 netmask 0xff000000\n"
                                       "\tinet6 ::1 prefixlen 128 \n"
                                       "\tinet6 fe80::1%lo0 prefixlen 64 scopeid 0x1 \n"
                                       "\tnd6 options=201<PERFORMNUD,DAD>\n");
    // The inet6 line stands before the inet line, so a reader that matched the beginning of the
    // word alone would stop at the wrong one.
    const QString en0 = QStringLiteral("en0: flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu 1500\n"
                                       "\toptions=6463<RXCSUM,TXCSUM,TSO4,TSO6,CHANNEL_IO>\n"
                                       "\tether 3c:22:fb:12:34:56\n"
                                       "\tinet6 fe80::1c8b:2f4e:9a1d:77c0%en0 prefixlen 64 secured scopeid 0x4 \n"
                                       "\tinet 10.1.2.3 netmask 0xffff0000 broadcast 10.1.255.255\n"
                                       "\tnd6 options=201<PERFORMNUD,DAD>\n"
                                       "\tmedia: autoselect (1000baseT <full-duplex>)\n"
                                       "\tstatus: active\n");
    // A tunnel's line has the form "local --> remote". The first address is this end of the tunnel
    // and is the one expected below.
    const QString utun = QStringLiteral("utun3: flags=8051<UP,POINTOPOINT,RUNNING,MULTICAST> mtu 1380\n"
                                        "\tinet 192.168.10.25 --> 192.168.10.1 netmask 0xffffff00\n");
    const QString inet6Only =
        QStringLiteral("en1: flags=8863<UP,BROADCAST> mtu 1500\n\tinet6 fe80::1%en1 prefixlen 64\n");
    const struct {
        const char* what;
        ProcessTimeout::Result run;
        std::optional<QString> address;
    } cases[] = {
        {"one interface", ran(en0), QStringLiteral("10.1.2.3")},
        {"the loopback is skipped", ran(lo0 + en0), QStringLiteral("10.1.2.3")},
        {"a point-to-point address", ran(lo0 + utun + en0), QStringLiteral("192.168.10.25")},
        {"loopback only", ran(lo0), std::nullopt},
        {"IPv6 only", ran(inet6Only), std::nullopt},
        {"no output", ran(QString()), std::nullopt},
        {"a complaint beside the interfaces", ran(QStringLiteral("ifconfig: interface en0 does not exist\n") + en0),
         std::nullopt},
        {"an address line of no shape", ran(lo0 + QStringLiteral("\tinet fe80 x\n") + en0), std::nullopt},
        {"an address line cut short", ran(QStringLiteral("\tinet \n") + en0), std::nullopt},
        {"standard error only", ran(QString(), 0, QStringLiteral("\tinet 10.9.9.9 netmask 0xffffff00")), std::nullopt},
        {"a failed exit", ran(en0, 1, QStringLiteral("ifconfig: ioctl (SIOCGIFCONF): Device not configured")),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readPrimaryIPv4(c.run), c.address);
        const std::optional<QString> network =
            c.address ? std::optional<QString>(c.address->section(QLatin1Char('.'), 0, 2) + QStringLiteral(".0/24"))
                      : std::nullopt;
        EXPECT_EQ(readMetadataNetwork(c.run), network);
    }
}

TEST(HostFacts, DemoAddresses) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    EXPECT_EQ(primaryIPv4Address(), QStringLiteral("10.0.1.10"));
    // ifconfig lists en0 before the metadata interface, and only the first address counts.
    EXPECT_EQ(detectMetadataNetwork(), QStringLiteral("10.0.1.0/24"));

    // What a failed run printed is not an address.
    root.addFault(fault("ifconfig", {QStringLiteral("en0")},
                        QStringLiteral("en0: flags=8863<UP> mtu 1500\n\tinet 10.7.7.7 netmask 0xffffff00\n"), 1));
    // The printed text has the right form and an address in it, so the exit code of 1 alone makes
    // the result absent.
    EXPECT_EQ(primaryIPv4Address(), std::nullopt);
}

// A record needs a name or a role that is text, and keys it does not know are ignored. A value of
// the wrong type is treated as if it were not there, so a number as sanName leaves nothing to make
// a record from.
TEST(LocalXsanConfig, Keys) {
    const auto full = localXsanConfigFromPlist(
        QVariantMap{{QStringLiteral("sanName"), QStringLiteral("DemoSAN")},
                    {QStringLiteral("role"), QStringLiteral("CONTROLLER")},
                    {QStringLiteral("sanConfigURLs"), QVariantList{QStringLiteral("ldaps://a.lan")}},
                    {QStringLiteral("sanState"), QStringLiteral("RUNNING")},
                    {QStringLiteral("other"), 1}});
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (LocalXsanConfig{QStringLiteral("DemoSAN"),
                                      QStringLiteral("CONTROLLER"),
                                      {QStringLiteral("ldaps://a.lan")},
                                      QStringLiteral("RUNNING")}));
    EXPECT_FALSE(localXsanConfigFromPlist(QVariantMap{{QStringLiteral("sanState"), QStringLiteral("RUNNING")}}))
        << "a state alone makes no record";
    // The URLs are given as one text instead of a list. They are dropped, but the role still makes
    // a record, so the result is present with an empty URL list.
    const auto textURLs =
        localXsanConfigFromPlist(QVariantMap{{QStringLiteral("role"), QStringLiteral("CLIENT")},
                                             {QStringLiteral("sanConfigURLs"), QStringLiteral("ldap://x")}});
    ASSERT_TRUE(textURLs);
    EXPECT_TRUE(textURLs->configURLs.isEmpty());
    EXPECT_FALSE(localXsanConfigFromPlist(QVariantList{}));
    EXPECT_FALSE(localXsanConfigFromPlist(QVariantMap{{QStringLiteral("sanName"), 5}}));
}

// The sources are added from the weakest to the strongest: first none, then a file in the LDAPv3
// folder, then a URL in the Xsan configuration. Each new one must take over from the last without
// the older ones being removed.
TEST(ODMaster, FromURLThenLDAPv3FolderThenHostName) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    ASSERT_TRUE(root.ok());
    const QString configurations = QStringLiteral("/Library/Preferences/OpenDirectory/Configurations");
    // The folder is there but empty, which must not count as a server. The hidden file and the
    // other entries made next to it must not count either.
    QDir().mkpath(root.file(configurations + QStringLiteral("/LDAPv3")));
    writeFile(root, configurations + QStringLiteral("/Search.plist"), plist(""));
    writeFile(root, configurations + QStringLiteral("/.hidden"), "");
    QDir().mkpath(root.file(configurations + QStringLiteral("/Local")));
    // Entries of the Configurations folder are node settings, not servers: the host name answers.
    EXPECT_EQ(detectODMaster(), QStringLiteral("Mac-mini"));

    writeFile(root, configurations + QStringLiteral("/LDAPv3/od.demo.lan.plist"), plist(""));
    EXPECT_EQ(detectODMaster(), QStringLiteral("od.demo.lan")) << "the .plist extension is not part of the name";

    writeFile(root, QStringLiteral("/Library/Preferences/Xsan/config.plist"),
              plist("<key>role</key><string>CONTROLLER</string><key>sanConfigURLs</key><array>"
                    "<string>not a url with a host</string><string>ldaps://Master.Demo.lan:636</string></array>"));
    // The first URL has no host and is passed over. From the second only the host is taken: the
    // port 636 is dropped and capitals become small letters.
    EXPECT_EQ(detectODMaster(), QStringLiteral("master.demo.lan"));
}

TEST(SANInfoDefaults, StoredValuesAndFallbacks) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    ASSERT_TRUE(root.ok());
    clearSanDefaults();
    // A SAN name of white space only does not count.
    writeFile(
        root, QStringLiteral("/Library/Preferences/Xsan/config.plist"),
        plist("<key>sanName</key><string>  </string><key>role</key><string>CONTROLLER</string>"
              "<key>sanConfigURLs</key><array><string>relative</string><string>ldap://second.lan</string></array>"));
    // Taken before the first call, so that a creation date filled in with the present time can be
    // checked as not earlier, without knowing the exact moment.
    const QDateTime before = QDateTime::currentDateTime();
    // The configured name is white space and nothing is stored, so the name comes from the host.
    // The e-mail has no source to be guessed from and stays empty.
    SANInfo info = defaultSANInfo();
    EXPECT_EQ(info.name, QStringLiteral("Mac-mini"));
    EXPECT_EQ(info.adminEmail, QString());
    EXPECT_EQ(info.metadataNetwork, QStringLiteral("192.168.1.0/24"));
    EXPECT_GE(info.createdAt, before);
    // The first URL has no host: no configuration host; the master is detected from the second.
    EXPECT_EQ(info.odMaster, QStringLiteral("second.lan"));
    // The search path is derived from the detected master by putting /LDAPv3/ in front of it.
    EXPECT_EQ(info.odSearchPath, QStringLiteral("/LDAPv3/second.lan"));

    // The same configuration is read again, now with stored values, to see which of them are taken
    // and which are refused.
    QSettings settings;
    settings.setValue(QStringLiteral("san.name"), QString(""));
    settings.setValue(QStringLiteral("san.createdAt"), QStringLiteral("2024-01-01"));
    settings.setValue(QStringLiteral("san.odMaster"), QStringLiteral("stored.lan"));
    settings.sync();
    info = defaultSANInfo();
    EXPECT_EQ(info.name, QString()) << "an empty stored name is a value";
    EXPECT_GE(info.createdAt, before) << "a text is not a date";
    EXPECT_EQ(info.odMaster, QStringLiteral("stored.lan"));
    EXPECT_EQ(info.odSearchPath, QStringLiteral("/LDAPv3/second.lan")) << "built from a fresh detection";

    writeFile(root, QStringLiteral("/Library/Preferences/Xsan/config.plist"),
              plist("<key>sanName</key><string> "
                    "DemoSAN\n</string><key>sanConfigURLs</key><array><string>ldaps://mdc1.demo.lan</string></array>"));
    // A usable name in the configuration now wins over the stored one, after the space and the
    // line break around it are trimmed. The first URL has a host this time, so it also outranks
    // the stored master.
    info = defaultSANInfo();
    EXPECT_EQ(info.name, QStringLiteral("DemoSAN"));
    EXPECT_EQ(info.odMaster, QStringLiteral("mdc1.demo.lan"))
        << "the configuration host comes before the stored master";
    clearSanDefaults();
}

// Writing and reading back must give an equal record, so each of the seven fields has a value a
// fallback would hardly produce. A name or URL in an Xsan configuration would come before the
// stored values, which is why a profile without Xsan is used.
TEST(SANInfoDefaults, PersistWritesTheSevenKeysBack) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("no-xsan")});
    ASSERT_TRUE(root.ok());
    clearSanDefaults();
    const SANInfo stored{QStringLiteral("DemoSAN"),
                         QStringLiteral("Ada Admin"),
                         QStringLiteral("ada@demo.lan"),
                         QStringLiteral("10.0.10.0/24"),
                         QDateTime(QDate(2025, 6, 2), QTime(9, 0)),
                         QStringLiteral("mdc1.demo.lan"),
                         QStringLiteral("/LDAPv3/mdc1.demo.lan")};
    persistSANInfo(stored);
    EXPECT_EQ(defaultSANInfo(), stored);
    // The date must be stored as a date, because defaultSANInfo refuses a text and would put the
    // present time in its place.
    EXPECT_EQ(QSettings().value(QStringLiteral("san.createdAt")).typeId(), QMetaType::QDateTime);
    clearSanDefaults();
}

// A valid line is a name, with or without a remark in brackets. The heading and the line that says
// there is no SAN are recognised apart and are neither names nor diagnostics. Anything else is
// kept word for word as a diagnostic.
TEST(ListSan, NamesFromValidLinesOnly) {
    const QString listing = QStringLiteral("List of SANs:\n  MySAN (this computer is a metadata controller)\n"
                                           "Other\nOk.name_1-2 (this computer is a client)\n");
    SanListing listed = parseListSanNames(listing);
    EXPECT_EQ(listed.names,
              (QStringList{QStringLiteral("MySAN"), QStringLiteral("Other"), QStringLiteral("Ok.name_1-2")}));
    EXPECT_TRUE(listed.diagnostics.isEmpty());
    EXPECT_FALSE(listed.saysNoSAN);
    listed = parseListSanNames(QStringLiteral("No existing SAN found on this computer.\n"));
    EXPECT_TRUE(listed.names.isEmpty());
    EXPECT_TRUE(listed.diagnostics.isEmpty());
    EXPECT_TRUE(listed.saysNoSAN);
    // A name may have up to 127 characters. The same line with 128 is among the diagnostics below,
    // so the two together fix the limit.
    EXPECT_EQ(parseListSanNames(QString(127, QLatin1Char('a')) + QStringLiteral(" (x)")).names.size(), 1);

    // Whatever else the tool prints is its failure, never a SAN, even beside valid lines.
    const QString diagnostics[] = {
        QStringLiteral("Unable to contact the SAN configuration service"),
        QStringLiteral("Permission denied"),
        QStringLiteral("xsanctl error: the operation couldn't be completed"),
        QStringLiteral("xsanctl: could not connect"),
        QStringLiteral("Authorization required"),
        QStringLiteral("Timeout waiting for xsand"),
        QStringLiteral("(Weird)"),
        QStringLiteral("1stSAN"),
        QStringLiteral("bad name!"),
        QString(128, QLatin1Char('a')) + QStringLiteral(" (x)"),
    };
    // Each line is added to a listing that is valid without it. It must come back as the only
    // diagnostic, and its first word must not appear among the names, as it would if a line were
    // cut at its first space.
    for (const QString& line : diagnostics) {
        SCOPED_TRACE(line.toStdString());
        listed = parseListSanNames(listing + line + QLatin1Char('\n'));
        EXPECT_EQ(listed.diagnostics, QStringList{line});
        EXPECT_FALSE(listed.names.contains(line.section(QLatin1Char(' '), 0, 0)));
    }
}

// A job runs if its text has the state "running" or a process number. "not running" contains the
// word and "pid = (none)" contains the key, so both must be read as whole values. The key may be
// written in capitals.
TEST(Launchd, RunningJobText) {
    EXPECT_TRUE(launchctlSaysRunning(QStringLiteral("system/com.apple.xsan = {\n\tstate = running\n")));
    EXPECT_TRUE(launchctlSaysRunning(QStringLiteral("\tPID = 412\n")));
    EXPECT_FALSE(launchctlSaysRunning(QStringLiteral("\tstate = not running\n")));
    EXPECT_FALSE(launchctlSaysRunning(QStringLiteral("\tpid = (none)\n")));
    EXPECT_FALSE(
        launchctlSaysRunning(QStringLiteral("Could not find service \"com.apple.xsan\" in domain for system")));

    // Only a clean run's standard output says the job runs.
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    ASSERT_TRUE(root.ok());
    const QStringList print{QStringLiteral("print"), QStringLiteral("system/com.apple.xsan")};
    // The words that would mean a running job are put on standard error, with empty standard
    // output and a failed exit, so a reader that joined both streams would be misled.
    QJsonObject complaint = fault("launchctl", print, QString(), 113);
    complaint.insert(QStringLiteral("stderr"), QStringLiteral("\tstate = running\n\tpid = 412\n"));
    root.addFault(complaint);
    EXPECT_FALSE(isXsandRunning());
    root.clearFaults();
    // Now the words are on standard output, where they belong, and the exit code 5 alone must rule
    // them out.
    root.addFault(fault("launchctl", print, QStringLiteral("system/com.apple.xsan = {\n\tstate = running\n}\n"), 5));
    EXPECT_FALSE(isXsandRunning());
}

// Shows what a run does to the listing it printed. A failed exit or a time-out takes away the
// names, and the printed lines become diagnostics, even those that are valid. Text on standard
// error is ignored beside a good listing, but is the failure itself when standard output is empty.
TEST(ListSan, ARunThatFailedOrSaidNothingIsNoListing) {
    const QString listing = QStringLiteral("List of SANs:\nMySAN (this computer is a metadata controller)\n");
    const struct {
        const char* what;
        ProcessTimeout::Result run;
        QStringList names;
        bool failed;
        QStringList diagnostics;
    } cases[] = {
        {"a listing", ran(listing), {QStringLiteral("MySAN")}, false, {}},
        {"no SAN", ran(QStringLiteral("No existing SAN found on this computer.\n")), {}, false, {}},
        {"a warning beside a listing",
         ran(listing, 0, QStringLiteral("xsanctl: cache is stale")),
         {QStringLiteral("MySAN")},
         false,
         {}},
        {"a diagnostic line",
         ran(listing + QStringLiteral("Unable to contact xsand\n")),
         {QStringLiteral("MySAN")},
         true,
         {QStringLiteral("Unable to contact xsand")}},
        {"a failed exit with no output", ran(QString(), 1), {}, true, {}},
        {"a failed exit with a listing",
         ran(listing, 1),
         {},
         true,
         {QStringLiteral("List of SANs:"), QStringLiteral("MySAN (this computer is a metadata controller)")}},
        {"standard error only",
         ran(QString(), 0, QStringLiteral("Unable to contact xsand\n")),
         {},
         true,
         {QStringLiteral("Unable to contact xsand")}},
        {"standard error and a failed exit",
         ran(QString(), 70, QStringLiteral("xsanctl: permission denied")),
         {},
         true,
         {QStringLiteral("xsanctl: permission denied")}},
        {"a time-out",
         {0, listing, QString(), true},
         {},
         true,
         {QStringLiteral("List of SANs:"), QStringLiteral("MySAN (this computer is a metadata controller)")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SanListing read = readListSan(c.run);
        EXPECT_EQ(read.names, c.names);
        // Names and failure do not exclude each other: the row with a diagnostic line has both. A
        // caller must therefore ask failed() before it relies on the names. A failed exit with no
        // output has no diagnostics, so an empty list of them does not mean success.
        EXPECT_EQ(read.failed(), c.failed);
        EXPECT_EQ(read.diagnostics, c.diagnostics);
    }
}

// The probe's answer as the English interface shows it.
std::pair<HostDeploymentStatus::ODStatus, QString>
shownPair(const std::pair<HostDeploymentStatus::ODStatus, UiText>& p) {
    // The text is resolved to English here, so that a difference is reported in readable words.
    return {p.first, en(p.second)};
}
// Gives an expected pair the same form as the converted answer, so that both sides of a comparison
// are built in one way.
std::pair<HostDeploymentStatus::ODStatus, QString> shownPair(HostDeploymentStatus::ODStatus od, const QString& text) {
    return {od, text};
}

// The style is tried first and the traces on disk and in the configuration after it. An absent
// style means that there is no answer to judge, while a text that is no known style is a failed
// query, and the two lead to different results.
TEST(ODStatus, StyleThenFileSystem) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    ASSERT_TRUE(root.ok());
    English english;
    // The scheme is in capitals on purpose: the link to a directory service must be recognised
    // whatever its case.
    const QStringList ldaps{QStringLiteral("LDAPS://mdc1.demo.lan")};
    // The style is read by its shape and shown in the interface language, never as slapconfig wrote it.
    EXPECT_EQ(shownPair(probeODStatus(QStringLiteral(" Open Directory Master\n"), {})),
              shownPair(OD::master, QStringLiteral("Open Directory master")));
    // The same answer is resolved in Chinese although the English guard is active: the result
    // carries a text that is translated when shown, not one fixed at the time of the probe.
    EXPECT_EQ(zh(probeODStatus(QStringLiteral(" Open Directory Master\n"), {}).second),
              QStringLiteral("Open Directory 主目录"));
    EXPECT_EQ(shownPair(probeODStatus(QStringLiteral("Open Directory Replica"), {})),
              shownPair(OD::replica, QStringLiteral("Open Directory replica")));
    EXPECT_EQ(
        shownPair(probeODStatus(QStringLiteral("standalone"), ldaps)),
        shownPair(OD::master, QStringLiteral("Open Directory master configured; SAN linked to directory service")));
    EXPECT_EQ(shownPair(probeODStatus(QStringLiteral("standalone"), {})),
              shownPair(OD::notDeployed, QStringLiteral("Open Directory master or replica not detected")));
    EXPECT_EQ(shownPair(probeODStatus(QStringLiteral(" \n"), {})),
              shownPair(OD::notDeployed, QStringLiteral("Open Directory master or replica not detected")));
    // With no style at all, a directory URL in the SAN configuration is enough to report a master,
    // but the detail claims no more than the link. The "standalone" row above has the same URL and
    // another detail.
    EXPECT_EQ(shownPair(probeODStatus(std::nullopt, ldaps)),
              shownPair(OD::master, QStringLiteral("SAN linked to directory service")));
    // slapconfig's complaints are the failure of the query, never a style, even when they name one.
    const QString failures[] = {
        QStringLiteral("Unable to contact the Open Directory master"),
        QStringLiteral("Permission denied"),
        QStringLiteral("slapconfig error: replica not reachable"),
        QStringLiteral("slapconfig must be run as root"),
        QStringLiteral("master\nslapconfig error: master database locked"),
        QStringLiteral("something else"),
    };
    // Their lines are kept as details behind the reason they name, or behind "unknown"; never the detail itself.
    for (const QString& text : failures) {
        SCOPED_TRACE(text.toStdString());
        // The directory URLs are given here too. They would be evidence of a master, so the
        // unknown status shows that a failed query is not covered up by weaker signs.
        const auto [od, detail] = probeODStatus(text, ldaps);
        EXPECT_EQ(od, OD::unknown);
        EXPECT_EQ(en(detail.summary()), text == QStringLiteral("Permission denied")
                                            ? QStringLiteral("Permission was denied.")
                                            : QStringLiteral("OD status unknown"));
        // The text is kept as a single detail, also where it has two lines.
        EXPECT_EQ(detail.details(), QStringList{text});
    }
    // The folder is made only now, because its presence alone is evidence of a master and would
    // change the rows above that expect none.
    QDir().mkpath(root.file(QStringLiteral("/Library/Preferences/OpenDirectory/Configurations/LDAPv3")));
    EXPECT_EQ(shownPair(probeODStatus(std::nullopt, {})),
              shownPair(OD::master, QStringLiteral("Open Directory is configured")));
    EXPECT_EQ(shownPair(probeODStatus(std::nullopt, ldaps)),
              shownPair(OD::master, QStringLiteral("Open Directory and SAN directory services are configured")));
}

// Each block has its own simulated root, which goes away at the end of the block, so files and
// rules of one cannot affect the next. The calls within a block share a root, and later ones build
// on the files written before them. The first argument of probeDeployment is the directory style
// and the second a listing already made.
TEST(Deployment, DecisionRows) {
    English english;
    {
        // Without the admin tools there is nothing to ask, which is reported as its own status and
        // not as "not deployed" or "unknown".
        SimRoot root({QStringLiteral("--profile"), QStringLiteral("no-xsan")});
        const HostDeploymentStatus s = probeDeployment();
        EXPECT_EQ(s.mds, MDS::toolsMissing);
        EXPECT_EQ(s.mdsDetail, QStringLiteral("Xsan admin tools not found"));
        EXPECT_EQ(s.od, OD::notDeployed);
        EXPECT_FALSE(s.listedSanName);
    }
    {
        SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
        HostDeploymentStatus s = probeDeployment();
        EXPECT_EQ(s.mds, MDS::notDeployed);
        EXPECT_EQ(s.mdsDetail, QStringLiteral("Xsan reports that this computer is in no SAN"))
            << "the tool's line, read by its shape, in the interface's words";
        // A heading without names is a good answer with no SAN in it. The status is the same as
        // above, but the detail differs, because the tool did not say outright that there is none.
        s = probeDeployment(std::nullopt, ran(QStringLiteral("List of SANs:\n")));
        EXPECT_EQ(s.mds, MDS::notDeployed);
        EXPECT_EQ(s.mdsDetail, QStringLiteral("No Xsan controller configuration found"));

        // A listing that failed says neither that there is a SAN nor that there is none; its lines are details
        // behind the reason they name or behind "unknown", even where they hold the words of the no-SAN line.
        s = probeDeployment(std::nullopt, ran(QString(), 1, QStringLiteral("xsanctl: permission denied")));
        EXPECT_EQ(s.mds, MDS::unknown);
        EXPECT_EQ(en(s.mdsDetail.summary()), QStringLiteral("Permission was denied."));
        EXPECT_EQ(s.mdsDetail.details(), QStringList{QStringLiteral("xsanctl: permission denied")});
        s = probeDeployment(std::nullopt, ran(QStringLiteral("List of SANs:\nUnable to contact xsand\n")));
        EXPECT_EQ(s.mds, MDS::unknown);
        EXPECT_FALSE(s.listedSanName);
        EXPECT_EQ(en(s.mdsDetail.summary()), QStringLiteral("MDS status unknown"));
        EXPECT_EQ(s.mdsDetail.details(), QStringList{QStringLiteral("Unable to contact xsand")});
        // This line holds the words "no existing san found" but begins as a complaint and goes on
        // after them. Searching for the words alone would turn a failure into a definite answer.
        s = probeDeployment(std::nullopt, ran(QStringLiteral("xsanctl: no existing san found; retry later\n")));
        EXPECT_EQ(s.mds, MDS::unknown);
        EXPECT_EQ(en(s.mdsDetail.summary()), QStringLiteral("MDS status unknown"));
        s = probeDeployment(std::nullopt, ran(QString(), 1));
        EXPECT_EQ(s.mds, MDS::unknown) << "a failed run with nothing to say is no answer, not \"no SAN\"";
        EXPECT_EQ(s.mdsDetail, QStringLiteral("MDS status unknown"));
        // Of the probes so far only the first had no listing handed to it, so xsanctl must have
        // been run once.
        EXPECT_TRUE(root.journalFor(QStringLiteral("/xsanctl")).size() == 1) << "a given listing is not run again";
        s = probeDeployment(std::nullopt, ran(QStringLiteral("No existing SAN found on this computer.")));
        EXPECT_EQ(s.mds, MDS::notDeployed);

        // The unprivileged listing that fails reads the same way.
        root.addFault(fault("xsanctl", {QStringLiteral("listSan")}, QString(), 1));
        s = probeDeployment();
        EXPECT_EQ(s.mds, MDS::unknown);
        root.clearFaults();

        // With two names the first becomes the listed SAN, while the detail shows both in the
        // order of the listing.
        s = probeDeployment(QStringLiteral("Open Directory Replica"), ran(QStringLiteral("SAN1 (client)\nSAN2\n")));
        EXPECT_EQ(s.mds, MDS::controller);
        EXPECT_EQ(s.listedSanName, QStringLiteral("SAN1"));
        EXPECT_EQ(s.mdsDetail, QStringLiteral("Registered SAN: SAN1, SAN2"));
        EXPECT_EQ(s.od, OD::replica);

        // A lower-case controller role with no SAN name or state.
        writeFile(root, QStringLiteral("/Library/Preferences/Xsan/config.plist"),
                  plist("<key>role</key><string>controller</string>"));
        // The configuration decides the detail as soon as it names a role, so "Registered SAN" no
        // longer appears. It has no SAN name, and so the listed name still comes from the listing.
        s = probeDeployment(std::nullopt, ran(QStringLiteral("MySAN (controller)")));
        EXPECT_EQ(s.mds, MDS::controller);
        EXPECT_EQ(s.mdsDetail, QStringLiteral("Role controller, state unknown"));
        EXPECT_EQ(s.listedSanName, QStringLiteral("MySAN"));

        // A SAN name with the role client is evidence as well.
        writeFile(root, QStringLiteral("/Library/Preferences/Xsan/config.plist"),
                  plist("<key>sanName</key><string>S</string><key>role</key><string>client</string><key>sanState</"
                        "key><string>OK</string>"));
        // The listing is the same failed run that gave "unknown" before. The configuration is
        // evidence enough on its own, so the failure no longer decides the status, and the SAN
        // name is taken from the file.
        s = probeDeployment(std::nullopt, ran(QString(), 1));
        EXPECT_EQ(s.mds, MDS::controller);
        EXPECT_EQ(s.mdsDetail, QStringLiteral("Role client, state OK"));
        // A word of state is a key, whatever its case; any other word stays as the file has it.
        EXPECT_EQ(s.mdsDetail,
                  UiText("deploy.roleState", UiText("deploy.word.client"), UiText::raw(QStringLiteral("OK"))));
        EXPECT_EQ(s.listedSanName, QStringLiteral("S"));
        // The probe and the local role answer different questions: the probe reports a controller
        // on the evidence of the SAN name, while the role stays undeployed for a client whose job
        // does not run.
        EXPECT_EQ(detectLocalRole(), RoleKind::undeployed) << "only a controller role or the running job count";
    }
    {
        SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
        // launchd runs the job although nothing is configured.
        writeFile(root, QStringLiteral("/.simhost/state/launchd.json"),
                  R"({"jobs": {"com.apple.xsan": {"program": "/x", "pid": 7}}})");
        // The running job outweighs the listing's statement that there is no SAN, so the status is
        // controller although neither a name nor a role is configured. The local role follows the
        // job in the same way.
        const HostDeploymentStatus s = probeDeployment(std::nullopt, ran(QStringLiteral("No existing SAN")));
        EXPECT_EQ(s.mds, MDS::controller);
        EXPECT_EQ(s.mdsDetail, QStringLiteral("com.apple.xsan is running"));
        EXPECT_EQ(detectLocalRole(), RoleKind::primaryMDC);
    }
}

TEST(Deployment, DemoIsAControllerAndMasterInBothLanguages) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    // Chosen explicitly, so that the first half does not depend on what an earlier test left
    // behind.
    LanguageManager::shared().setLanguage(AppLanguage::zhHans);
    HostDeploymentStatus s = probeDeployment();
    // The configuration's words of state read in the interface language.
    EXPECT_EQ(s.mdsDetail, QStringLiteral("角色 控制器，状态 运行中"));
    EXPECT_EQ(s.odDetail, QStringLiteral("Open Directory 与 SAN 目录服务均已配置"));
    // Made only after the Chinese checks, because from here to the end of the test the interface
    // is English. The probe is then repeated, so that the second half checks the whole path in
    // that language.
    English english;
    s = probeDeployment();
    EXPECT_EQ(s.mds, MDS::controller);
    EXPECT_EQ(s.od, OD::master);
    // The name comes with a full set of evidence here: the role, the state and the directory
    // service are all configured, so no fallback is needed for either status.
    EXPECT_EQ(s.listedSanName, QStringLiteral("DemoSAN"));
    EXPECT_EQ(s.mdsDetail, QStringLiteral("Role controller, state running"));
}
