// SAN creation and joining (argument vectors, passwords kept out of every record) and the SAN identity file.
#include "Services/SystemDiscovery.h"
#include "XsanWriteSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives SAN creation, joining and identity writing through the backend on a simulated Mac, then
// judges each call by the error text it returns, the tool runs in the host's journal, and the
// state or files left behind. The spec helpers supply padded input, so one request shows both what
// is trimmed and what is kept. Passwords are masked in the journal and have to be proved
// indirectly: by a stored salted hash for creation, by a fault that matches exact arguments for
// joining. The identity tests give each write its own SAN name, so a value left by an earlier
// write cannot pass for the new one.
const QString kInvalidName = QStringLiteral("SAN 名称无效");
const QString kSudo = QStringLiteral("需要管理员权限，请注销后重新登录管理员账户");
const QString kMissing = QStringLiteral("本机未安装或未找到 Xsan 管理组件");

// Each field carries stray white space. All of it must be gone from the argument vector except the
// leading space of the password, which is part of the secret.
CreateSanMasterSpec masterSpec(const QString& name = QStringLiteral("  StudioSAN \n")) {
    return CreateSanMasterSpec{name,
                               QStringLiteral(" Studio CA "),
                               QStringLiteral("ops@studio.lan "),
                               QStringLiteral(" Directory Admin"),
                               QStringLiteral("odadmin "),
                               QStringLiteral(" s3cret pass")};
}

// Both passwords hold characters that careless handling would lose: outer spaces in each, and a
// single quote in the second. The other padded fields must arrive trimmed.
JoinSanReplicaSpec replicaSpec(const QString& name = QStringLiteral(" DemoSAN ")) {
    return JoinSanReplicaSpec{name,
                              QStringLiteral(" mdc1.demo.lan "),
                              QStringLiteral("ladmin "),
                              QStringLiteral(" ctrl pass "),
                              QStringLiteral("mdc1.demo.lan"),
                              QStringLiteral(" diradmin"),
                              QStringLiteral("dir'pass ")};
}

// Returns the whole journal as raw text, so a search for a password covers every recorded field
// and not just the argument lists.
QString journalText(const SimRoot& root) {
    return QString::fromUtf8(readFile(root.file(QStringLiteral("/.simhost/journal.jsonl"))));
}

// The mask has eight characters whatever the secret's length: the 12 characters of " s3cret pass"
// and the 9 of "dir'pass " are recorded alike.
QString mask() {
    return QStringLiteral("********");
}

TEST(SanCreation, CreateRunsThirteenItemsAndThePasswordStaysUnchangedButUnrecorded) {
    XsanHost host(QStringLiteral("bare"));
    EXPECT_EQ(errorOf(host.backend->createSan(masterSpec())), std::nullopt);
    const QList<QStringList> runs = runsOf(host.root, QStringLiteral("/xsanctl"));
    ASSERT_EQ(runs.size(), 1);
    // Twelve arguments are listed here and the mask appended below is the thirteenth, standing
    // where the password was passed.
    QStringList expected =
        args({"createSan", "StudioSAN", "createMaster", "--cert-auth-name", "Studio CA", "--cert-admin-email",
              "ops@studio.lan", "--user", "Directory Admin", "--account", "odadmin", "--pass"});
    expected << mask();
    EXPECT_EQ(runs[0], expected);
    EXPECT_TRUE(host.root.journalFor(QStringLiteral("/xsanctl")).value(0).root);
    // The search term leaves out the leading space, so a password recorded in trimmed form would
    // be caught as well.
    EXPECT_FALSE(journalText(host.root).contains(QStringLiteral("s3cret")));

    // The directory administrator's record proves the password arrived with its leading space.
    const QJsonObject node = stateObject(host.root, QStringLiteral("directory.json"))
                                 .value(QStringLiteral("nodes"))
                                 .toArray()
                                 .last()
                                 .toObject();
    // The node is the last in the directory state and the administrator its first user; a change
    // in either order would make the checks below read another record.
    const QJsonObject admin = node.value(QStringLiteral("users")).toArray().first().toObject();
    EXPECT_EQ(admin.value(QStringLiteral("name")).toString(), QStringLiteral("odadmin"));
    // The digest is recomputed from the stored salt, so the test needs no fixed hash. It is
    // SHA-256 over the UTF-8 bytes of salt then password, in lower-case hex; a trimmed password
    // would give a different value.
    const QString salt = admin.value(QStringLiteral("passwordSalt")).toString();
    EXPECT_EQ(admin.value(QStringLiteral("passwordHash")).toString(),
              QString::fromLatin1(
                  QCryptographicHash::hash((salt + QStringLiteral(" s3cret pass")).toUtf8(), QCryptographicHash::Sha256)
                      .toHex()));

    // What discovery reads afterwards: this Mac is the SAN's controller.
    const auto config = SystemDiscovery::readLocalXsanConfig();
    // Stops the test here if no configuration was found, because the next lines dereference the
    // optional.
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->sanName, QStringLiteral("StudioSAN"));
    EXPECT_EQ(config->role, QStringLiteral("CONTROLLER"));
}

TEST(SanCreation, JoinRunsFifteenItemsWithThePasswordsAsGiven) {
    XsanHost host(QStringLiteral("bare"));
    // Matched only by the exact vector, raw passwords included.
    fault(host.root, QStringLiteral("xsanctl"),
          {{QStringLiteral("args"),
            QJsonArray{QStringLiteral("joinSan"), QStringLiteral("DemoSAN"), QStringLiteral("--controller-name"),
                       QStringLiteral("mdc1.demo.lan"), QStringLiteral("--controller-user"), QStringLiteral("ladmin"),
                       QStringLiteral("--controller-pass"), QStringLiteral(" ctrl pass "),
                       QStringLiteral("createReplica"), QStringLiteral("--master"), QStringLiteral("mdc1.demo.lan"),
                       QStringLiteral("--account"), QStringLiteral("diradmin"), QStringLiteral("--pass"),
                       QStringLiteral("dir'pass ")}}},
          exits(7, QStringLiteral("exact vector")));
    // The journal shows only masks, so this text is the proof that both passwords arrived intact.
    // Had one been trimmed, the fault would not have matched and its message could not come back.
    EXPECT_EQ(errorOf(host.backend->joinSan(replicaSpec())), QStringLiteral("exact vector"));
    // Seven arguments and a mask, then six more and a second mask, make the fifteen.
    QStringList expected = args({"joinSan", "DemoSAN", "--controller-name", "mdc1.demo.lan", "--controller-user",
                                 "ladmin", "--controller-pass"});
    expected << mask() << args({"createReplica", "--master", "mdc1.demo.lan", "--account", "diradmin", "--pass"})
             << mask();
    // Comparing the full list also shows that the failed join was not tried again, and that a
    // failing run is masked like any other.
    EXPECT_EQ(runsOf(host.root, QStringLiteral("/xsanctl")), QList<QStringList>{expected});
    EXPECT_FALSE(journalText(host.root).contains(QStringLiteral("ctrl pass")));
    EXPECT_FALSE(journalText(host.root).contains(QStringLiteral("dir'pass")));

    // With the fault gone, the same request reaches the simulated tool's own join, which writes
    // the configuration read below.
    host.root.clearFaults();
    EXPECT_EQ(errorOf(host.backend->joinSan(replicaSpec())), std::nullopt);
    EXPECT_EQ(SystemDiscovery::readLocalXsanConfig()->configURLs, QStringList{QStringLiteral("ldaps://mdc1.demo.lan")});
}

// The blank name and the lone line break trim to nothing, and " -x" trims to "-x", which the tool
// could read as an option. Both operations apply the same rule.
TEST(SanCreation, NamesAreTrimmedAndRefusedBeforeAnythingRuns) {
    XsanHost host(QStringLiteral("bare"));
    for (const QString& name : {QStringLiteral("   "), QStringLiteral(" -x"), QStringLiteral("\n")}) {
        EXPECT_EQ(errorOf(host.backend->createSan(masterSpec(name))), kInvalidName);
        EXPECT_EQ(errorOf(host.backend->joinSan(replicaSpec(name))), kInvalidName);
    }
    // Covers all six calls above: a refused name leaves no process run of any kind.
    EXPECT_TRUE(host.root.journal().isEmpty());

    // An exit without output names the status; the demo Mac is in a SAN already.
    fault(host.root, QStringLiteral("xsanctl"), {}, exits(1));
    // With no output to quote, the exit code 1 itself goes into the message.
    EXPECT_EQ(errorOf(host.backend->createSan(masterSpec())), QStringLiteral("操作失败（退出码 1）"));
    // The fault was set in the first host's root, so this second host answers with the tool's own
    // refusal, passed on unchanged.
    XsanHost demo;
    EXPECT_EQ(errorOf(demo.backend->createSan(masterSpec())),
              QStringLiteral("xsanctl: This computer is already a member of SAN 'DemoSAN'"));
}

// Each host breaks two conditions at once, and the message returned shows which is checked first.
// The first lacks both privileges and tool and reports privileges; the second lacks the tool and
// gets bad names, yet reports the tool.
TEST(SanCreation, PrivilegesComeBeforeTheToolAndTheToolBeforeTheName) {
    XsanHost notReady(QStringLiteral("no-xsan"), XsanHost::Privileges::notReady);
    EXPECT_EQ(errorOf(notReady.backend->createSan(masterSpec())), kSudo);
    EXPECT_EQ(errorOf(notReady.backend->joinSan(replicaSpec())), kSudo);
    XsanHost noTools(QStringLiteral("no-xsan"));
    EXPECT_EQ(errorOf(noTools.backend->createSan(masterSpec(QStringLiteral("-bad")))), kMissing);
    EXPECT_EQ(errorOf(noTools.backend->joinSan(replicaSpec(QStringLiteral("")))), kMissing);
    EXPECT_TRUE(noTools.root.journal().isEmpty());
}

// The current time differs on each call, but no date appears among the keys expected in the
// written file, so the comparison stays stable.
SANInfo info(const QString& name, const QString& email = QStringLiteral("ops@demo.lan")) {
    return SANInfo{name,
                   QStringLiteral("Admin"),
                   email,
                   QStringLiteral("10.0.10.0/24"),
                   QDateTime::currentDateTime(),
                   QStringLiteral("mdc1.demo.lan"),
                   QStringLiteral("/LDAPv3/mdc1.demo.lan")};
}

// The temporary directory is shared with other processes, so the caller compares listings from
// before and after instead of expecting an empty one.
QStringList stagingFolders() {
    return QDir(QDir::tempPath()).entryList({QStringLiteral("tolvane-san-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

TEST(SanIdentity, WrittenToDefaultsAlwaysAndToXsansFolderWhenPossible) {
    const QStringList before = stagingFolders();
    XsanHost host;
    const QString installed = host.root.file(QStringLiteral("/Library/Preferences/Xsan/Tolvane.plist"));
    EXPECT_EQ(errorOf(host.backend->applySANInfo(info(QStringLiteral("First")))), std::nullopt);
    // The second write has to replace the first completely, and its null e-mail must clear the
    // address stored before.
    EXPECT_EQ(errorOf(host.backend->applySANInfo(info(QStringLiteral("Second"), QString()))), std::nullopt);
    EXPECT_EQ(QSettings().value(QStringLiteral("san.name")).toString(), QStringLiteral("Second"));

    const auto plist = SystemDiscovery::readPropertyListFile(installed);
    ASSERT_TRUE(plist.has_value());
    // The maps are compared whole, so an extra key fails as surely as a missing one. The null
    // e-mail stays as a key with an empty value.
    const QVariantMap expected{{QStringLiteral("Name"), QStringLiteral("Second")},
                               {QStringLiteral("AdminName"), QStringLiteral("Admin")},
                               {QStringLiteral("AdminEmail"), QString()},
                               {QStringLiteral("MetadataNetwork"), QStringLiteral("10.0.10.0/24")},
                               {QStringLiteral("ODMaster"), QStringLiteral("mdc1.demo.lan")},
                               {QStringLiteral("ODSearchPath"), QStringLiteral("/LDAPv3/mdc1.demo.lan")}};
    EXPECT_EQ(plist->toMap(), expected);
    // Pins the XML form of the property list; reading it back as a map would not tell it from the
    // binary form.
    EXPECT_TRUE(readFile(installed).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // One privileged run for each of the two writes.
    EXPECT_EQ(runsOf(host.root, QStringLiteral("/sudo")).size(), 2);
    // The staging copy lived in a private folder that is gone again.
    EXPECT_EQ(stagingFolders(), before);

    fault(host.root, QStringLiteral("sudo"), {}, exits(1));
    EXPECT_EQ(errorOf(host.backend->applySANInfo(info(QStringLiteral("Third")))),
              QStringLiteral("无法写入 /Library/Preferences/Xsan/Tolvane.plist"));
    // The defaults hold the new name although the call returned an error, so a failed install does
    // not undo them.
    EXPECT_EQ(QSettings().value(QStringLiteral("san.name")).toString(), QStringLiteral("Third"));
}

TEST(SanIdentity, AFileInXsansFolderIsReplacedWithoutFollowingALinkThere) {
    XsanHost host;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.path() + QStringLiteral("/victim");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("keep") == 4);
    // Closing flushes the four bytes to disk before the backend runs and the file is read again.
    file.close();
    const QString installed = host.root.file(QStringLiteral("/Library/Preferences/Xsan/Tolvane.plist"));
    // Creates a link at the installed path that points to the file outside; writing through it
    // would change that file.
    ASSERT_TRUE(QFile::link(victim, installed));
    const auto error = errorOf(host.backend->applySANInfo(info(QStringLiteral("Linked"))));
    ASSERT_TRUE(error.has_value());
    // Only the start of the message is fixed here, and the full text is printed if it differs.
    EXPECT_TRUE(error->startsWith(QStringLiteral("目标不是普通文件"))) << error->toStdString();
    EXPECT_EQ(readFile(victim), QByteArray("keep"));
}

TEST(SanIdentity, NotWrittenForWantOfXsanOrPrivilegesIsAFailure) {
    // The defaults keep the identity either way; the file that was not written is said, never passed over.
    XsanHost noXsan(QStringLiteral("no-xsan"));
    EXPECT_EQ(errorOf(noXsan.backend->applySANInfo(info(QStringLiteral("NoFolder")))),
              QStringLiteral("未写入 /Library/Preferences/Xsan/Tolvane.plist：此 Mac 上不存在 Xsan 文件夹"));
    EXPECT_EQ(QSettings().value(QStringLiteral("san.name")).toString(), QStringLiteral("NoFolder"));
    // With no folder to write to, not even a sudo run is attempted.
    EXPECT_TRUE(noXsan.root.journal().isEmpty());

    XsanHost notReady(QStringLiteral("demo"), XsanHost::Privileges::notReady);
    EXPECT_EQ(errorOf(notReady.backend->applySANInfo(info(QStringLiteral("NoSudo")))),
              QStringLiteral("需要管理员权限，请注销后重新登录管理员账户"));
    EXPECT_EQ(QSettings().value(QStringLiteral("san.name")).toString(), QStringLiteral("NoSudo"));
    EXPECT_FALSE(QFile::exists(notReady.root.file(QStringLiteral("/Library/Preferences/Xsan/Tolvane.plist"))));
    // Missing privileges are noticed before sudo is called, not learned from its failure.
    EXPECT_TRUE(notReady.root.journal().isEmpty());
}

} // namespace
