// Computer lists (property list and text), the storage link and the Xsan version.
#include "ChineseText.h"
#include "SimRoot.h"

#include "Localization/LanguageManager.h"
#include "Services/SystemDiscovery.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace SystemDiscovery;

namespace {

// A missing list counts as an empty one, so a parser that found nothing fails a name comparison
// instead of being dereferenced. Order and repeats are kept, because the tests below compare both.
QStringList namesOf(const std::optional<QList<XsanComputer>>& computers) {
    QStringList names;
    for (const XsanComputer& c : computers.value_or(QList<XsanComputer>()))
        names << c.name;
    return names;
}

// The interface language is state of the whole process, so it is switched for one scope only. The
// destructor also runs when an ASSERT leaves the test early. It sets simplified Chinese, not the
// language that was there before: the tests that expect Chinese texts without choosing a language
// rely on that.
struct English {
    English() { LanguageManager::shared().setLanguage(AppLanguage::english); }
    ~English() { LanguageManager::shared().setLanguage(AppLanguage::zhHans); }
};

// Builds a run that ended by itself: the last member, false here, is the time-out flag. Defaults
// give a clean exit with nothing on standard error, so a row names only what departs from that.
ProcessTimeout::Result ran(const QString& out, int exit = 0, const QString& err = QString()) {
    return {exit, out, err, false};
}

} // namespace

TEST(ComputerLists, TextLines) {
    const struct {
        const char* line;
        const char* name; // nullptr: no computer
        RoleKind role;
    } cases[] = {
        {"# mdc1 is the controller", nullptr, {}},
        {"mdc: node1", "mdc", RoleKind::standbyMDC},
        {"node1 client", "node1", RoleKind::client},
        {"ab /dev/x client", "client", RoleKind::client},
        {"  mdc2.demo.lan=MDC  10.0.10.11", "mdc2.demo.lan", RoleKind::standbyMDC},
        {"edit01.demo.lan CLIENT", "edit01.demo.lan", RoleKind::client},
        {"server.demo.lan storage", nullptr, {}},
        {"ab cd:/x", nullptr, {}},
    };
    // Each line is parsed as a file of its own, so a row that gives nothing must make the whole
    // result absent, not an empty list.
    for (const auto& c : cases) {
        const auto found =
            parseComputersFromText(QString::fromUtf8(c.line) + QLatin1Char('\n'), QStringLiteral("nodes.cfg"));
        if (!c.name) {
            EXPECT_FALSE(found) << c.line;
            continue;
        }
        // The size is asserted before first() is used. A failure here ends the test, so the rows
        // after it are not tried.
        ASSERT_TRUE(found && found->size() == 1) << c.line;
        const XsanComputer& computer = found->first();
        EXPECT_EQ(computer.name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(computer.role, c.role) << c.line;
        // The id depends on the name alone, so the same computer keeps its id from one parse to
        // the next, whatever its role or note.
        EXPECT_EQ(computer.id, stableID(QStringLiteral("computer:") + computer.name));
        EXPECT_EQ(computer.address, computer.name);
        EXPECT_EQ(computer.metadataAddress, computer.name);
        EXPECT_EQ(computer.status, ComputerStatus::warning);
        // No English guard is active here, so the words for "unknown" are the Chinese ones. A
        // configuration line says nothing about the state of a remote host, which is why the
        // status is a warning and both flags below stay false.
        EXPECT_EQ(computer.osVersion, QStringLiteral("未知"));
        EXPECT_EQ(computer.xsanVersion, QStringLiteral("未知"));
        EXPECT_FALSE(computer.authenticated || computer.fibreChannelOK);
        EXPECT_EQ(computer.storageFabricDetail, QStringLiteral("远程主机未探测链路"));
        EXPECT_EQ(computer.note, QStringLiteral("来自配置 nodes.cfg"));
    }
}

// Lists under several keys are joined in the order of the map, which QVariantMap sorts by key with
// capitals first. Under "clients" the number 5 is no name, so the lower-case "name" supplies
// d.lan, and the item with only an address is passed over. Under "Hosts" the text "mixed" stands
// beside a dictionary, and that list adds nothing, not even the text.
TEST(ComputerLists, PropertyListGrammar) {
    const QVariantMap plist{
        {QStringLiteral("Computers"), QVariantList{QStringLiteral("a.lan"), QStringLiteral("b.lan")}},
        {QStringLiteral("clients"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("c.lan")}},
                      QVariantMap{{QStringLiteral("Name"), 5}, {QStringLiteral("name"), QStringLiteral("d.lan")}},
                      QVariantMap{{QStringLiteral("address"), QStringLiteral("x")}}}},
        {QStringLiteral("hosts"), QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("a.lan")}}}},
        {QStringLiteral("Hosts"), QVariantList{QStringLiteral("mixed"), QVariantMap{}}},
        {QStringLiteral("Clients"), QStringLiteral("not a list")},
    };
    const auto found = parseComputersFromPlist(plist);
    EXPECT_EQ(namesOf(found), (QStringList{QStringLiteral("a.lan"), QStringLiteral("b.lan"), QStringLiteral("c.lan"),
                                           QStringLiteral("d.lan"), QStringLiteral("a.lan")}))
        << "key order, duplicates kept";
    // The property list states no role, and an entry from the "Computers" key comes out as a
    // client.
    EXPECT_EQ(found->first().role, RoleKind::client);
    EXPECT_EQ(found->first().note, QStringLiteral("来自 Xsan 配置"));
    // The root must be a dictionary with at least one known key. A bare list and an unknown key
    // both give an absent result.
    EXPECT_FALSE(parseComputersFromPlist(QVariantList{QStringLiteral("a.lan")}));
    EXPECT_FALSE(parseComputersFromPlist(QVariantMap{{QStringLiteral("Other"), QVariantList{QStringLiteral("a")}}}));
}

TEST(ComputerLists, FilesAreReadAsPropertyListsBeforeText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the path so that a call can stand inside the parser's argument. The file object is
    // destroyed when the lambda returns, which closes and flushes the file before the parser opens
    // it. The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(QString::fromLatin1(name));
    };
    // A property list whose root is a list gives nothing and is not read as text, although it says "client".
    EXPECT_FALSE(parseComputers(write("list.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>"
                                                    "<string>node1 client</string></array></plist>")));
    // These bytes are no property list, so the same entry point goes on to read them as text, one
    // computer a line.
    EXPECT_EQ(namesOf(parseComputers(write("nodes.cfg", "node1 client\nnode2 mdc\n"))),
              (QStringList{QStringLiteral("node1"), QStringLiteral("node2")}));
    // The byte 0xff cannot occur in UTF-8. The whole file is refused, although the words before
    // that byte would name a client.
    EXPECT_FALSE(parseComputers(write("bad.cfg", QByteArray("node1 client \xff\n"))));
    EXPECT_FALSE(parseComputers(dir.filePath(QStringLiteral("missing.cfg"))));
}

// The list starts with the local computer and goes on with the configured ones. mdc1.demo.lan must
// appear once, however many sources name it.
TEST(ComputerLists, ThisMacFirstWithoutRepeats) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    const QList<XsanComputer> computers = discoverComputers();
    EXPECT_EQ(namesOf(computers), (QStringList{QStringLiteral("mdc1.demo.lan"), QStringLiteral("edit01.demo.lan"),
                                               QStringLiteral("edit02.demo.lan"), QStringLiteral("mdc2.demo.lan")}));
    EXPECT_EQ(computers[3].role, RoleKind::standbyMDC);
    // An entry parsed from a configuration carries a note about its source and starts as a
    // warning. The local computer has no such note here and is online, which tells the two kinds
    // apart.
    EXPECT_EQ(computers[0].note, std::nullopt);
    EXPECT_EQ(computers[0].status, ComputerStatus::online);
}

// With no configured computers the local one still makes a list of one, so callers get an entry
// even on a Mac outside a SAN.
TEST(ComputerLists, BareMacAloneAndUndeployed) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    ASSERT_TRUE(root.ok());
    // Makes ifconfig answer for en0 with an IPv6 address only. No IPv4 address can be read from
    // that, so both addresses below fall back to 127.0.0.1.
    root.addFault({{QStringLiteral("tool"), QStringLiteral("ifconfig")},
                   {QStringLiteral("args"), QJsonArray{QStringLiteral("en0")}},
                   {QStringLiteral("stdout"), QStringLiteral("en0: flags=8863<UP>\n\tinet6 fe80::1%en0\n")},
                   {QStringLiteral("exit"), 0}});
    English english;
    const QList<XsanComputer> computers = discoverComputers();
    ASSERT_EQ(computers.size(), 1);
    const XsanComputer& mac = computers.first();
    // The local id comes from a fixed text, not from the host name, so renaming the Mac does not
    // change it.
    EXPECT_EQ(mac.id, stableID(QStringLiteral("computer:local")));
    EXPECT_EQ(mac.name, QStringLiteral("Mac-mini"));
    EXPECT_EQ(mac.address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(mac.metadataAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(mac.role, RoleKind::undeployed);
    EXPECT_EQ(mac.status, ComputerStatus::warning);
    // This note is expected in Chinese although the English guard is active, while the storage
    // detail checked below follows the interface language.
    EXPECT_EQ(mac.note, QStringLiteral("本机尚未部署 Xsan 元数据控制器"));
    EXPECT_TRUE(mac.authenticated);
    // Despite its name the flag is also true for a working iSCSI link: the detail shows two iSCSI
    // targets and no Fibre Channel.
    EXPECT_TRUE(mac.fibreChannelOK);
    EXPECT_EQ(mac.storageFabricDetail, QStringLiteral("iSCSI connected (2 targets)"));
}

// Tries the order of decisions on plain texts, without running a tool: a Fibre Channel link that
// is up, then iSCSI targets, then Fibre Channel hardware without a link, then a time-out, and last
// nothing found.
TEST(StorageFabric, Decisions) {
    English english;
    const QString fcSpeed = QStringLiteral("Fibre Channel:\n  Port 1:\n    Speed: 16 Gigabit\n");
    const QString fcStatus = QStringLiteral("Fibre Channel Domain 0:\n  Status: Online\n");
    const QString fcLinkUp = QStringLiteral("Port WWN: 21:00\nLink Status: Up\n");
    const QString fcNoLink = QStringLiteral("Fibre Channel:\n  Port 1:\n    Port WWN: 21:00\n    Status: No Link\n");
    const QString speedLower = QStringLiteral("Fabric switch\n  speed: 8\n");
    // Two iSCSI targets and one Fibre Channel target. The expected count of 2 shows that targets
    // are counted by their interconnect, not by their number of lines.
    const QString iscsi2 =
        QStringLiteral("{\"Physical Interconnect\"=\"iSCSI\"}\n{\"Physical Interconnect\"=\"iSCSI\"}\n"
                       "{\"Physical Interconnect\"=\"Fibre Channel\"}\n");
    // The rows with fcNoLink show the precedence. With iSCSI targets the link counts as up, and
    // without them the hardware is reported even when the probe also timed out. A speed with no
    // mention of Fibre Channel is no evidence, a lower-case "speed:" does not prove a link, and an
    // interconnect written with spaces around the equals sign is not counted.
    const struct {
        QString profiler;
        bool timedOut;
        QString ioreg;
        bool ok;
        const char* detail;
    } cases[] = {
        {fcSpeed, false, QString(), true, "Fibre Channel online"},
        {fcStatus, false, QString(), true, "Fibre Channel online"},
        {fcLinkUp, false, QString(), true, "Fibre Channel online"},
        {fcNoLink, false, iscsi2, true, "iSCSI connected (2 targets)"},
        {fcNoLink, false, QString(), false, "Fibre Channel hardware found, but link not ready"},
        {speedLower, false, QString(), false, "Fibre Channel hardware found, but link not ready"},
        {QStringLiteral("Speed: 10G\n"), false, QString(), false, "No FC or iSCSI storage link detected"},
        {QString(), true, QString(), false, "Fibre Channel probe timed out"},
        {fcNoLink, true, QString(), false, "Fibre Channel hardware found, but link not ready"},
        {QString(), false, QStringLiteral("\"Physical Interconnect\" = \"iSCSI\""), false,
         "No FC or iSCSI storage link detected"},
    };
    for (const auto& c : cases) {
        const StorageFabricProbe probe = storageFabricFromOutputs(c.profiler, c.timedOut, c.ioreg);
        EXPECT_EQ(probe.linkOK, c.ok) << qPrintable(c.profiler);
        EXPECT_EQ(probe.detail, QString::fromUtf8(c.detail)) << qPrintable(c.profiler);
    }
    // Switches the language while the guard is still alive. The guard's destructor sets the same
    // language again, so the order does no harm.
    LanguageManager::shared().setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(storageFabricFromOutputs(QString(), false, iscsi2).detail, QStringLiteral("iSCSI 已连接（2 个目标）"));
}

// The reports as the tools print them: system_profiler's Fibre Channel section and ioreg's SCSI targets.
TEST(StorageFabric, ReadByTheShapeOfEachToolsLines) {
    English english;
    const QString fcOnline = QStringLiteral("Fibre Channel:\n\n"
                                            "    ATTO Celerity FC-162P:\n\n"
                                            "      Vendor: ATTO Technology, Inc.\n"
                                            "      Node WWN: 20:00:00:10:86:a1:b2:c3\n\n"
                                            "        Port 1:\n\n"
                                            "          Port WWN: 21:00:00:10:86:a1:b2:c3\n"
                                            "          Speed: 16 Gigabit\n"
                                            "          Status: Online\n\n");
    // The marker %1 stands twice in the text, and the first arg() call fills both places:
    // target(1, ...) ends the id in 1 and also gives IOUnit 1. The second call then fills %2. The
    // neighbouring "Physical Interconnect Location" key is there so that a reader matching too
    // loosely would be noticed.
    const auto target = [](int id, const char* interconnect) {
        return QStringLiteral("+-o IOSCSITargetDevice  <class IOSCSITargetDevice, id 0x1000a1%1, registered, matched, "
                              "active, busy 0 (2 ms), retain 9>\n"
                              "    {\n"
                              "      \"IOUnit\" = %1\n"
                              "      \"Protocol Characteristics\" = {\"Physical Interconnect\"=\"%2\",\"Physical "
                              "Interconnect Location\"=\"External\"}\n"
                              "    }\n\n")
            .arg(id)
            .arg(QString::fromLatin1(interconnect));
    };
    const QString iscsi2 = target(0, "iSCSI") + target(1, "iSCSI");
    const ProcessTimeout::Result none = ran(QString());
    const ProcessTimeout::Result timedOut{0, QString(), QString(), true};
    // Each report is taken whole or not at all. One line of a foreign shape, a non-zero exit or
    // text on standard error alone drops it, even if the rest says "Online". The two reports are
    // judged apart: in the last row the profiler's report is dropped and one iSCSI target still
    // gives a link.
    const struct {
        const char* what;
        ProcessTimeout::Result profiler;
        ProcessTimeout::Result ioreg;
        const char* detail;
    } cases[] = {
        {"Fibre Channel online", ran(fcOnline), none, "Fibre Channel online"},
        {"two iSCSI targets", none, ran(iscsi2), "iSCSI connected (2 targets)"},
        {"nothing found", none, none, "No FC or iSCSI storage link detected"},
        {"the report timed out", timedOut, none, "Fibre Channel probe timed out"},
        {"a diagnostic line in the report",
         ran(fcOnline + QStringLiteral("2025-06-02 09:12:04.250 system_profiler[4711:60303] SPFCDataType failed\n")),
         none, "No FC or iSCSI storage link detected"},
        {"the report on standard error only", ran(QString(), 0, fcOnline), none,
         "No FC or iSCSI storage link detected"},
        {"the report of a failed exit", ran(fcOnline, 1), none, "No FC or iSCSI storage link detected"},
        {"a diagnostic line among the targets", none,
         ran(iscsi2 + QStringLiteral("ioreg: could not open the I/O Registry (kIOReturnNotPermitted)\n")),
         "No FC or iSCSI storage link detected"},
        {"the targets on standard error only", none, ran(QString(), 0, iscsi2), "No FC or iSCSI storage link detected"},
        {"the targets of a failed exit", none, ran(iscsi2, 1), "No FC or iSCSI storage link detected"},
        {"a failed report beside good targets", ran(fcOnline, 1), ran(target(0, "iSCSI")),
         "iSCSI connected (1 targets)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StorageFabricProbe probe = readStorageFabric(c.profiler, c.ioreg);
        EXPECT_EQ(probe.detail, QString::fromUtf8(c.detail));
        // The expected flag is derived from the expected text, so the rows need no extra column.
        // The search is case-sensitive, and the texts for a missing link contain neither word;
        // "detected" does not contain "connected".
        EXPECT_EQ(probe.linkOK, QByteArray(c.detail).contains("connected") || QByteArray(c.detail).contains("online"));
    }
}

// The version is the full line, not just the number in it, and is accepted only when it is the
// sole line of a successful run and begins as xsanctl writes it. A second line voids a good first
// one, "Xsan 6.0" has the wrong beginning, and a version on standard error does not count.
TEST(XsanVersion, OneLineOfACleanRun) {
    const struct {
        ProcessTimeout::Result run;
        std::optional<QString> version;
    } cases[] = {
        {ran(QStringLiteral("xsanctl version 6.0 (Xsan 6.0, build 6A118)\n")),
         QStringLiteral("xsanctl version 6.0 (Xsan 6.0, build 6A118)")},
        {ran(QStringLiteral("xsanctl version 6.0\nxsanctl: cannot reach xsand\n")), std::nullopt},
        {ran(QStringLiteral("xsanctl: cannot reach xsand\n")), std::nullopt},
        {ran(QStringLiteral("Xsan 6.0\n")), std::nullopt},
        {ran(QStringLiteral("xsanctl: unknown command \"version\"\n"), 64), std::nullopt},
        {ran(QString(), 0, QStringLiteral("xsanctl version 6.0")), std::nullopt},
        {ran(QString(), 1, QStringLiteral("xsanctl: permission denied")), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readXsanVersion(c.run), c.version) << qPrintable(c.run.stdoutText) << " exit " << c.run.exitCode;
}

// Follows one answer through the three results a caller can get: the version line, "Installed"
// when the tool is there but its answer cannot be read, and "Not installed" when there is no tool.
TEST(XsanVersion, FromXsanctl) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    English english;
    EXPECT_EQ(detectXsanVersion(), QStringLiteral("xsanctl version 6.0 (Xsan 6.0, build 6A118)"));
    const QJsonArray version{QStringLiteral("version")};
    root.addFault({{QStringLiteral("tool"), QStringLiteral("xsanctl")},
                   {QStringLiteral("args"), version},
                   {QStringLiteral("stdout"),
                    QStringLiteral("xsanctl version 6.0 (") + QString(100, QLatin1Char('v')) + QStringLiteral(")\n")},
                   {QStringLiteral("exit"), 0},
                   {QStringLiteral("times"), 2}});
    // A long version is cut to 80 characters: the text up to and including the bracket has 21,
    // which leaves room for 59 of the 100 letters. The closing bracket is lost with the rest.
    EXPECT_EQ(detectXsanVersion(), QStringLiteral("xsanctl version 6.0 (") + QString(59, QLatin1Char('v')));
    // One line of another shape is no version, whatever it says.
    root.clearFaults();
    root.addFault({{QStringLiteral("tool"), QStringLiteral("xsanctl")},
                   {QStringLiteral("args"), version},
                   {QStringLiteral("stdout"), QStringLiteral("xsanctl: cannot reach xsand\n")},
                   {QStringLiteral("exit"), 0},
                   {QStringLiteral("times"), 1}});
    EXPECT_EQ(detectXsanVersion(), QStringLiteral("Installed"));
    root.addFault({{QStringLiteral("tool"), QStringLiteral("xsanctl")},
                   {QStringLiteral("args"), version},
                   {QStringLiteral("stdout"), QStringLiteral(" \n")},
                   {QStringLiteral("exit"), 0}});
    // Output of white space only is treated like an unreadable line: the tool answered, so it is
    // installed.
    EXPECT_EQ(detectXsanVersion(), QStringLiteral("Installed"));

    // The second root is made while the first still exists, and the lookup below must use the
    // newer one.
    SimRoot noXsan({QStringLiteral("--profile"), QStringLiteral("no-xsan")});
    EXPECT_EQ(detectXsanVersion(), QStringLiteral("Not installed"));
}
