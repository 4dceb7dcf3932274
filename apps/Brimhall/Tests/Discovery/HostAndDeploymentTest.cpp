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

QJsonObject fault(const char* tool, const QStringList& args, const QString& out, int exit = 0) {
    return {{QStringLiteral("tool"), QString::fromLatin1(tool)},
            {QStringLiteral("args"), QJsonArray::fromStringList(args)},
            {QStringLiteral("stdout"), out},
            {QStringLiteral("exit"), exit}};
}

void writeFile(const SimRoot& root, const QString& absolute, const QByteArray& bytes) {
    const QString path = root.file(absolute);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray plist(const QByteArray& dictBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + dictBody + "</dict></plist>\n";
}

void clearSanDefaults() {
    QSettings settings;
    for (const char* key : {"san.name", "san.adminName", "san.adminEmail", "san.metadataNetwork", "san.createdAt",
                            "san.odMaster", "san.odSearchPath"})
        settings.remove(QLatin1String(key));
}

struct English {
    English() { LanguageManager::shared().setLanguage(AppLanguage::english); }
    ~English() { LanguageManager::shared().setLanguage(AppLanguage::zhHans); }
};

const QStringList kGetHostName{QStringLiteral("--get"), QStringLiteral("HostName")};
const QStringList kGetLocalHostName{QStringLiteral("--get"), QStringLiteral("LocalHostName")};
const QStringList kGetComputerName{QStringLiteral("--get"), QStringLiteral("ComputerName")};

} // namespace

TEST(HostName, AnswersThatCount) {
    EXPECT_TRUE(isUsableHostNameAnswer(QStringLiteral("mdc1.demo.lan")));
    EXPECT_FALSE(isUsableHostNameAnswer(QString()));
    EXPECT_FALSE(isUsableHostNameAnswer(QStringLiteral("HostName: not set")));
    EXPECT_FALSE(isUsableHostNameAnswer(QStringLiteral("LocalHostName: NOT SET")));
}

TEST(HostName, FallsThroughScutilsThreeNames) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    EXPECT_EQ(scutilHostName(), QStringLiteral("mdc1.demo.lan"));

    root.addFault(fault("scutil", kGetHostName, QStringLiteral("HostName: not set\n"), 1));
    EXPECT_EQ(scutilHostName(), QStringLiteral("mdc1"));

    root.addFault(fault("scutil", kGetLocalHostName, QStringLiteral("  LocalHostName: NOT SET \n")));
    root.addFault(fault("scutil", kGetComputerName, QStringLiteral("Computer not set yet\n")));
    EXPECT_EQ(scutilHostName(), QStringLiteral("Computer not set yet")) << "the computer name is not tested for it";

    root.clearFaults();
    root.addFault(fault("scutil", kGetHostName, QString(), 1));
    root.addFault(fault("scutil", kGetLocalHostName, QString(), 1));
    root.addFault(fault("scutil", kGetComputerName, QStringLiteral(" \n"), 1));
    EXPECT_EQ(scutilHostName(), QSysInfo::machineHostName());
}

TEST(HostFacts, IfconfigReadings) {
    const QString en0 =
        QStringLiteral("en0: flags=8863<UP,BROADCAST> mtu 1500\n\tether 3c:22:fb:12:34:56\n"
                       "\tinet6 fe80::1%en0 prefixlen 64\n\tinet 10.1.2.3 netmask 0xffff0000 broadcast 10.1.255.255\n");
    EXPECT_EQ(parsePrimaryIPv4(en0), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(parsePrimaryIPv4(QStringLiteral("\tinet 127.0.0.1 netmask 0xff000000\n")), std::nullopt);
    EXPECT_EQ(parsePrimaryIPv4(QStringLiteral("\tinet6 fe80::1 prefixlen 64\n")), std::nullopt);
    EXPECT_EQ(parsePrimaryIPv4(QStringLiteral("\tinet \n\tinet 10.0.0.1 netmask 0\n\tinet 10.0.0.2 netmask 0\n")),
              QStringLiteral("10.0.0.1"))
        << "the first qualifying line decides";

    EXPECT_EQ(parseMetadataNetwork(QStringLiteral("lo0:\n\tinet 127.0.0.1 netmask 0xff000000\n") + en0),
              QStringLiteral("10.1.2.0/24"));
    EXPECT_EQ(parseMetadataNetwork(QStringLiteral("\tinet \n\tinet 192.168.10.25 netmask 0xffffff00\n")),
              QStringLiteral("192.168.10.0/24"));
    EXPECT_EQ(parseMetadataNetwork(QStringLiteral("\tinet fe80 x\n")), QStringLiteral("fe80"));
    EXPECT_EQ(parseMetadataNetwork(QString()), std::nullopt);
}

TEST(HostFacts, DemoAddresses) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    EXPECT_EQ(primaryIPv4Address(), QStringLiteral("10.0.1.10"));
    // ifconfig lists en0 before the metadata interface, and only the first address counts.
    EXPECT_EQ(detectMetadataNetwork(), QStringLiteral("10.0.1.0/24"));
}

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
    const auto textURLs =
        localXsanConfigFromPlist(QVariantMap{{QStringLiteral("role"), QStringLiteral("CLIENT")},
                                             {QStringLiteral("sanConfigURLs"), QStringLiteral("ldap://x")}});
    ASSERT_TRUE(textURLs);
    EXPECT_TRUE(textURLs->configURLs.isEmpty());
    EXPECT_FALSE(localXsanConfigFromPlist(QVariantList{}));
    EXPECT_FALSE(localXsanConfigFromPlist(QVariantMap{{QStringLiteral("sanName"), 5}}));
}

TEST(ODMaster, FromURLThenLDAPv3FolderThenHostName) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    ASSERT_TRUE(root.ok());
    const QString configurations = QStringLiteral("/Library/Preferences/OpenDirectory/Configurations");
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
    const QDateTime before = QDateTime::currentDateTime();
    SANInfo info = defaultSANInfo();
    EXPECT_EQ(info.name, QStringLiteral("Mac-mini"));
    EXPECT_EQ(info.adminEmail, QString());
    EXPECT_EQ(info.metadataNetwork, QStringLiteral("192.168.1.0/24"));
    EXPECT_GE(info.createdAt, before);
    // The first URL has no host: no configuration host; the master is detected from the second.
    EXPECT_EQ(info.odMaster, QStringLiteral("second.lan"));
    EXPECT_EQ(info.odSearchPath, QStringLiteral("/LDAPv3/second.lan"));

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
    info = defaultSANInfo();
    EXPECT_EQ(info.name, QStringLiteral("DemoSAN"));
    EXPECT_EQ(info.odMaster, QStringLiteral("mdc1.demo.lan"))
        << "the configuration host comes before the stored master";
    clearSanDefaults();
}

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
    EXPECT_EQ(QSettings().value(QStringLiteral("san.createdAt")).typeId(), QMetaType::QDateTime);
    clearSanDefaults();
}

TEST(ListSan, NamesFromValidLinesOnly) {
    const QString listing = QStringLiteral("List of SANs:\n  MySAN (this computer is a metadata controller)\n"
                                           "Other\nOk.name_1-2 (this computer is a client)\n");
    SanListing listed = parseListSanNames(listing);
    EXPECT_EQ(listed.names,
              (QStringList{QStringLiteral("MySAN"), QStringLiteral("Other"), QStringLiteral("Ok.name_1-2")}));
    EXPECT_TRUE(listed.diagnostics.isEmpty());
    listed = parseListSanNames(QStringLiteral("No existing SAN found on this computer.\n"));
    EXPECT_TRUE(listed.names.isEmpty());
    EXPECT_TRUE(listed.diagnostics.isEmpty());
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
    for (const QString& line : diagnostics) {
        SCOPED_TRACE(line.toStdString());
        listed = parseListSanNames(listing + line + QLatin1Char('\n'));
        EXPECT_EQ(listed.diagnostics, QStringList{line});
        EXPECT_FALSE(listed.names.contains(line.section(QLatin1Char(' '), 0, 0)));
    }
}

TEST(Launchd, RunningJobText) {
    EXPECT_TRUE(launchctlSaysRunning(QStringLiteral("system/com.apple.xsan = {\n\tstate = running\n")));
    EXPECT_TRUE(launchctlSaysRunning(QStringLiteral("\tPID = 412\n")));
    EXPECT_FALSE(launchctlSaysRunning(QStringLiteral("\tstate = not running\n")));
    EXPECT_FALSE(
        launchctlSaysRunning(QStringLiteral("Could not find service \"com.apple.xsan\" in domain for system")));
}

// The probe's answer as the English interface shows it.
std::pair<HostDeploymentStatus::ODStatus, QString>
shownPair(const std::pair<HostDeploymentStatus::ODStatus, UiText>& p) {
    return {p.first, en(p.second)};
}
std::pair<HostDeploymentStatus::ODStatus, QString> shownPair(HostDeploymentStatus::ODStatus od, const QString& text) {
    return {od, text};
}

TEST(ODStatus, StyleThenFileSystem) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    ASSERT_TRUE(root.ok());
    English english;
    const QStringList ldaps{QStringLiteral("LDAPS://mdc1.demo.lan")};
    // The style is read by its shape and shown in the interface language, never as slapconfig wrote it.
    EXPECT_EQ(shownPair(probeODStatus(QStringLiteral(" Open Directory Master\n"), {})),
              shownPair(OD::master, QStringLiteral("Open Directory master")));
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
    for (const QString& text : failures) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(shownPair(probeODStatus(text, ldaps)), shownPair(OD::unknown, text));
    }
    QDir().mkpath(root.file(QStringLiteral("/Library/Preferences/OpenDirectory/Configurations/LDAPv3")));
    EXPECT_EQ(shownPair(probeODStatus(std::nullopt, {})),
              shownPair(OD::master, QStringLiteral("Open Directory is configured")));
    EXPECT_EQ(shownPair(probeODStatus(std::nullopt, ldaps)),
              shownPair(OD::master, QStringLiteral("Open Directory and SAN directory services are configured")));
}

TEST(Deployment, DecisionRows) {
    English english;
    {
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
        EXPECT_EQ(s.mdsDetail, QStringLiteral("No existing SAN found on this computer."))
            << "the listing is the detail";

        // A listing that failed says neither that there is a SAN nor that there is none.
        s = probeDeployment(std::nullopt, QStringLiteral("xsanctl: permission denied"));
        EXPECT_EQ(s.mds, MDS::unknown);
        EXPECT_EQ(s.mdsDetail, QStringLiteral("xsanctl: permission denied"));
        s = probeDeployment(std::nullopt, QStringLiteral("List of SANs:\nUnable to contact xsand\n"));
        EXPECT_EQ(s.mds, MDS::unknown);
        EXPECT_FALSE(s.listedSanName);
        EXPECT_TRUE(root.journalFor(QStringLiteral("/xsanctl")).size() == 1) << "a given listing is not run again";
        s = probeDeployment(std::nullopt, QStringLiteral("No existing SAN found on this computer."));
        EXPECT_EQ(s.mds, MDS::notDeployed);

        s = probeDeployment(QStringLiteral("Open Directory Replica"), QStringLiteral("SAN1 (client)\nSAN2\n"));
        EXPECT_EQ(s.mds, MDS::controller);
        EXPECT_EQ(s.listedSanName, QStringLiteral("SAN1"));
        EXPECT_EQ(s.mdsDetail, QStringLiteral("Registered SAN: SAN1, SAN2"));
        EXPECT_EQ(s.od, OD::replica);

        // A lower-case controller role with no SAN name or state.
        writeFile(root, QStringLiteral("/Library/Preferences/Xsan/config.plist"),
                  plist("<key>role</key><string>controller</string>"));
        s = probeDeployment(std::nullopt, QStringLiteral("MySAN (controller)"));
        EXPECT_EQ(s.mds, MDS::controller);
        EXPECT_EQ(s.mdsDetail, QStringLiteral("Role controller, state unknown"));
        EXPECT_EQ(s.listedSanName, QStringLiteral("MySAN"));

        // A SAN name with the role client is evidence as well.
        writeFile(root, QStringLiteral("/Library/Preferences/Xsan/config.plist"),
                  plist("<key>sanName</key><string>S</string><key>role</key><string>client</string><key>sanState</"
                        "key><string>OK</string>"));
        s = probeDeployment(std::nullopt, QString());
        EXPECT_EQ(s.mds, MDS::controller);
        EXPECT_EQ(s.mdsDetail, QStringLiteral("Role client, state OK"));
        EXPECT_EQ(s.listedSanName, QStringLiteral("S"));
        EXPECT_EQ(detectLocalRole(), RoleKind::undeployed) << "only a controller role or the running job count";
    }
    {
        SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
        // launchd runs the job although nothing is configured.
        writeFile(root, QStringLiteral("/.simhost/state/launchd.json"),
                  R"({"jobs": {"com.apple.xsan": {"program": "/x", "pid": 7}}})");
        const HostDeploymentStatus s = probeDeployment(std::nullopt, QStringLiteral("No existing SAN"));
        EXPECT_EQ(s.mds, MDS::controller);
        EXPECT_EQ(s.mdsDetail, QStringLiteral("com.apple.xsan is running"));
        EXPECT_EQ(detectLocalRole(), RoleKind::primaryMDC);
    }
}

TEST(Deployment, DemoIsAControllerAndMasterInBothLanguages) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    LanguageManager::shared().setLanguage(AppLanguage::zhHans);
    HostDeploymentStatus s = probeDeployment();
    EXPECT_EQ(s.mdsDetail, QStringLiteral("角色 CONTROLLER，状态 RUNNING"));
    EXPECT_EQ(s.odDetail, QStringLiteral("Open Directory 与 SAN 目录服务均已配置"));
    English english;
    s = probeDeployment();
    EXPECT_EQ(s.mds, MDS::controller);
    EXPECT_EQ(s.od, OD::master);
    EXPECT_EQ(s.listedSanName, QStringLiteral("DemoSAN"));
    EXPECT_EQ(s.mdsDetail, QStringLiteral("Role CONTROLLER, state RUNNING"));
}
