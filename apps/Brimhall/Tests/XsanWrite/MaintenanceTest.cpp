// Client profile, SAN and directory backups, and host names.
#include "Services/LiveXsanBackend.h"
#include "Services/SystemDiscovery.h"
#include "Services/XsanOutputParser.h"
#include "XsanWriteSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

// The refusal expected from a host built with Privileges::notReady. It is compared in full, so
// changing the wording in the backend breaks these tests.
const QString kSudo = QStringLiteral("需要管理员权限，请注销后重新登录管理员账户");

// Looks on the real disk below the simulated root. A missing /tmp also gives an empty list, so an
// empty answer says something only if the run got as far as making an archive.
QStringList tmpLeftovers(const SimRoot& root) {
    return QDir(root.file(QStringLiteral("/tmp")))
        .entryList({QStringLiteral("tolvane-xsan*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

// googletest builds a new fixture for each test, so every test starts with its own simulated host.
// Within one test the faults and the journal of host.root add up, which is why loops and later
// steps clear them before they set a new fault or count runs.
class Maintenance : public ::testing::Test {
protected:
    // The body runs after host is built, although host is declared below, so backups() can already
    // ask it for its root and admin user. The backend refuses a folder that does not exist, hence
    // the mkpath here.
    Maintenance() { QDir().mkpath(backups()); }
    XsanHost host;
    // Gives the real path on disk, so the same string can go to the backend, to QFile and into
    // expected messages.
    QString backups() const {
        const QString folder =
            host.root.file(QStringLiteral("/Users/") + host.root.adminUser() + QStringLiteral("/Backups"));
        return folder;
    }
};

TEST(ProfileOutput, APathIsReadToTheEndOfItsLine) {
    // The path starts at a slash and ends with the extension, matched in any case:
    // "/p/DemoSAN.MobileConfig now" loses " now", while the blanks in "/Users/a b/My Profiles"
    // stay. The words before the path are free, as "wrote" shows, but a relative name gives no
    // path at all.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("Exporting...\nProfile SAVED AT\t/p/x.mobileconfig\n"), QStringLiteral("/p/x.mobileconfig")},
        {QStringLiteral("Profile saved at   /p/DemoSAN.MobileConfig now"), QStringLiteral("/p/DemoSAN.MobileConfig")},
        {QStringLiteral("Profile saved at /Users/a b/My Profiles/x.mobileconfig\nDone"),
         QStringLiteral("/Users/a b/My Profiles/x.mobileconfig")},
        {QStringLiteral("done\nwrote /p q/p.mobileconfig"), QStringLiteral("/p q/p.mobileconfig")},
        {QStringLiteral("  nothing to report \n"), std::nullopt},
        {QStringLiteral("saved at relative.mobileconfig"), std::nullopt},
    };
    for (const auto& [output, path] : cases)
        EXPECT_EQ(XsanOutputParser::profilePathInOutput(output), path) << output.toStdString();
}

// Without a folder the backend has to find out from the tool's output where the profile went, so a
// path in that output is a claim to check: the file must exist and must come from this run.
TEST_F(Maintenance, ProfileExportToTheToolsFolderAnswersOnlyAFileThisRunWrote) {
    QString answer;
    // errorOf gives nullopt on success and then puts the backend's answer into the second
    // argument.
    EXPECT_EQ(errorOf(host.backend->exportClientProfile(std::nullopt), &answer), std::nullopt);
    EXPECT_EQ(answer, host.root.file(QStringLiteral("/Users/Shared/DemoSAN.mobileconfig")));
    EXPECT_TRUE(readFile(answer).contains("<string>DemoSAN</string>"));

    // A profile left in a folder with a blank in its path a moment before the run, named by a run that wrote
    // nothing: in the same second as the start, it is still not this run's.
    QTemporaryDir other;
    const QString folder = other.path() + QStringLiteral("/My Profiles");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString stale = folder + QStringLiteral("/DemoSAN.mobileconfig");
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("old") == 3);
    file.close();
    // All four runs exit with 0 and write nothing. A stale file gets a message of its own, a path
    // that leads nowhere and a text without a path hand back the trimmed output, and a silent run
    // gets the general message.
    const struct {
        QString out;
        QString error;
    } cases[] = {
        {QStringLiteral("Profile saved at ") + stale + QStringLiteral("\n"),
         QStringLiteral("导出未写入描述文件：") + stale + QStringLiteral(" 是之前留下的旧文件")},
        {QStringLiteral("Profile saved at /nowhere/DemoSAN.mobileconfig"),
         QStringLiteral("Profile saved at /nowhere/DemoSAN.mobileconfig")},
        {QStringLiteral("  nothing to report \n"), QStringLiteral("nothing to report")},
        {{}, QStringLiteral("未找到导出的描述文件（工具未给出文件路径）")},
    };
    for (const auto& c : cases) {
        host.root.clearFaults();
        // The fault takes the place of the tool's normal work: it succeeds and prints c.out.
        // argsPrefix limits it to runs whose arguments begin with exportClientProfile.
        fault(host.root, QStringLiteral("xsanctl"),
              {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("exportClientProfile")}}}, exits(0, {}, c.out));
        EXPECT_EQ(errorOf(host.backend->exportClientProfile(std::nullopt)), c.error) << c.out.toStdString();
    }
    // Refusing the old file must not change or remove it, since it belongs to an earlier run.
    EXPECT_EQ(readFile(stale), QByteArray("old"));

    // Blank folders are no folder; a failing run reports its output.
    host.root.clearJournal();
    (void)errorOf(host.backend->exportClientProfile(QStringLiteral("  \n")));
    // One argument means that no folder was passed on. The silent fault of the last case is still
    // set, so this call fails, and its error is dropped because just the command line matters
    // here.
    EXPECT_EQ(runsOf(host.root, QStringLiteral("/xsanctl")), QList<QStringList>{args({"exportClientProfile"})});
    host.root.clearFaults();
    // With no argsPrefix the fault meets xsanctl whatever its arguments are.
    fault(host.root, QStringLiteral("xsanctl"), {}, exits(3, QStringLiteral("no profile")));
    EXPECT_EQ(errorOf(host.backend->exportClientProfile(std::nullopt)), QStringLiteral("no profile"));
}

TEST_F(Maintenance, ProfileExportWritesIntoTheGivenFolder) {
    // The blank in the folder name has to survive every step between the backend and the tool.
    const QString folder = backups() + QStringLiteral("/Client Profiles");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString answer;
    // Blanks around the folder are cut off, those inside it stay: the answer below is built from
    // the bare folder.
    EXPECT_EQ(errorOf(host.backend->exportClientProfile(QStringLiteral(" ") + folder + QStringLiteral(" ")), &answer),
              std::nullopt);
    EXPECT_EQ(answer, folder + QStringLiteral("/DemoSAN.mobileconfig"));
    EXPECT_TRUE(readFile(answer).contains("<string>DemoSAN</string>"));
    // Stage folders begin with a dot, so QDir::Hidden is needed for a leftover one to show up in
    // this list.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("DemoSAN.mobileconfig")});
    // xsanctl wrote into a stage folder inside the chosen one, named relative to it.
    const QList<QStringList> runs = runsOf(host.root, QStringLiteral("/xsanctl"));
    ASSERT_EQ(runs.size(), 1);
    // A path relative to the working folder keeps pointing into the same folder even when that
    // folder is renamed during the run; an absolute one would be looked up again by name.
    EXPECT_TRUE(runs[0].value(2).startsWith(QStringLiteral("./.tolvane-"))) << runs[0].join(' ').toStdString();

    // A second export replaces the profile; a profile that stayed from before while the tool wrote nothing is
    // no success, whatever its time.
    EXPECT_EQ(errorOf(host.backend->exportClientProfile(folder), &answer), std::nullopt);
    // The profile of the second export still lies at answer, and the tool now names it while
    // writing nothing. Checking that the named file exists would pass here, so the backend has to
    // judge by what arrived in the stage folder.
    fault(host.root, QStringLiteral("xsanctl"),
          {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("exportClientProfile")}}},
          exits(0, {}, QStringLiteral("Profile saved at ") + answer));
    EXPECT_EQ(errorOf(host.backend->exportClientProfile(folder)),
              QStringLiteral("xsanctl 未写入描述文件\nProfile saved at ") + answer);
}

TEST_F(Maintenance, RootWritesNeverFollowALinkPlantedInTheChosenFolder) {
    // Anyone who can write the folder can plant a link under the name the file will take; root must neither
    // write through it nor hand its target away.
    QTemporaryDir elsewhere;
    // An existing target. Its content and its mode are both checked at the end, as a write and a
    // change of mode through the link would leave different traces.
    const QString victim = elsewhere.path() + QStringLiteral("/victim");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("keep") == 4);
    file.close();
    // The mode is 0604. The backup sets 600 on its archive, so if that followed the link, the read
    // bit for others would be gone from this file.
    ASSERT_TRUE(
        QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    // A target that does not exist. Opening a link to it for writing would create the file, which
    // the last checks look for.
    const QString dangling = elsewhere.path() + QStringLiteral("/not-yet");
    ASSERT_TRUE(QDir().mkpath(backups()));
    const QString notPlain = QStringLiteral("目标不是普通文件（符号链接、文件夹或设备），已拒绝写入：");

    // Both kinds of link are needed: a plain existence test follows links and reports the dangling
    // one as absent, so a check built on it would stop the first round and let the second one
    // through.
    for (const QString& target : {victim, dangling}) {
        const auto plant = [&](const QString& name) {
            const QString at = backups() + QLatin1Char('/') + name;
            // The second round finds the links of the first, and QFile::link fails on a name that
            // is taken. Removing a link leaves its target alone.
            QFile::remove(at);
            EXPECT_TRUE(QFile::link(target, at));
            return at;
        };
        const QString zip = plant(QStringLiteral("san.zip"));
        const auto zipError = errorOf(host.backend->backupSANConfig(zip));
        // Stops the test here if there was no error, because the next line reads the optional.
        ASSERT_TRUE(zipError);
        EXPECT_TRUE(zipError->startsWith(notPlain)) << zipError->toStdString();

        const QString image = plant(QStringLiteral("od.sparseimage"));
        // The full name is known before slapconfig starts, so this is refused as an existing
        // destination. The dangling link gets the same answer, which means the link itself counts
        // as taken.
        EXPECT_EQ(errorOf(host.backend->backupODConfig(image, QStringLiteral("pw"))),
                  QStringLiteral("目标已存在：") + image);
        // The image slapconfig names itself, with the extension added, is checked when it takes its name.
        plant(QStringLiteral("od2.sparseimage"));
        // "od2" itself is free, so the early check passes. The name with the extension comes up
        // when the finished image is moved into place, and the refusal is the one for a target
        // that is no plain file.
        const auto imageError =
            errorOf(host.backend->backupODConfig(backups() + QStringLiteral("/od2"), QStringLiteral("pw")));
        ASSERT_TRUE(imageError);
        EXPECT_TRUE(imageError->startsWith(notPlain)) << imageError->toStdString();

        const QString profile = plant(QStringLiteral("DemoSAN.mobileconfig"));
        const auto profileError = errorOf(host.backend->exportClientProfile(backups()));
        ASSERT_TRUE(profileError);
        EXPECT_TRUE(profileError->contains(notPlain)) << profileError->toStdString();
        // The refused export must also not replace the link with the new profile.
        EXPECT_TRUE(QFileInfo(profile).isSymLink());
    }
    EXPECT_EQ(readFile(victim), QByteArray("keep"));
    EXPECT_EQ(QFileInfo(victim).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
    EXPECT_FALSE(QFileInfo::exists(dangling));
    // Nothing stays behind: no stage folder, no temporary archive.
    EXPECT_TRUE(QDir(backups()).entryList({QStringLiteral(".tolvane-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// The chosen folder, or a folder above it, is renamed and a link to another folder put at its path while the
// archive is being made: every later step still lands in the folder that was checked, none in the link's target.
TEST_F(Maintenance, ASwappedFolderNeverRedirectsARootWriteAndTheFileIsNamedWhereItIs) {
    // The folder is renamed while the archive is made, and a link or a new folder takes its name: the archive stays
    // in the folder that was checked, and the backup is a failure naming where the archive really is.
    const struct {
        const char* swapped; // below backups(): the folder renamed and replaced
        const char* landsIn; // below backups(): where the archive must end up
        bool byLink;         // replaced by a link to another folder, else by a new, empty folder
    } cases[] = {{"case/a/b", "case/a/b-moved", true},
                 {"case/a", "case/a-moved/b", true},
                 {"case/a/b", "case/a/b-moved", false}};
    // In the second row the parent is renamed, so b moves along with it: case/a becomes
    // case/a-moved and the archive must end up in case/a-moved/b/san.zip, although the name b
    // itself never changed.
    for (const auto& c : cases) {
        const QString base = backups() + QStringLiteral("/case");
        // Clears the moved folders and links of the previous case. removeRecursively deletes a
        // link without entering it, so target is emptied by its own call.
        QDir(base).removeRecursively();
        const QString target = backups() + QStringLiteral("/target");
        QDir(target).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/a/b")));
        // When case/a becomes a link to target, case/a/b resolves to target/b. That folder must
        // exist, or a misdirected write would fail instead of landing where the test can see it.
        ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/b")));
        // A release file left from the previous case would let ditto finish at once, before the
        // folder is swapped.
        QFile::remove(host.root.file(QStringLiteral("/release")));
        // The swapper waits for ditto to appear in the journal, so an entry from the previous case
        // would start the swap before the backend has checked the folder.
        host.root.clearJournal();
        // Holds ditto until /release exists, which keeps the backup in the middle of its work
        // while the folder is swapped.
        fault(host.root, QStringLiteral("ditto"), {},
              {{QStringLiteral("waitForFile"), QStringLiteral("/release")}, {QStringLiteral("times"), 1}});
        const QString swapped = backups() + QLatin1Char('/') + QLatin1String(c.swapped);
        // backupSANConfig blocks this thread until the archive is done, so the swap needs a second
        // one. Its order matters: wait until ditto has started, rename the folder, fill the old
        // name, then release ditto. The captured locals stay valid because the thread is joined
        // within the same round.
        std::thread swapper([&] {
            while (host.root.journalFor(QStringLiteral("/ditto")).isEmpty())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            QDir().rename(swapped, swapped + QStringLiteral("-moved"));
            // The link stands in for the folder it replaces: b goes to target/b, a goes to target.
            // Either way case/a/b/san.zip then leads to target/b/san.zip.
            if (c.byLink)
                QFile::link(QFileInfo(swapped).fileName() == QLatin1String("b") ? target + QStringLiteral("/b")
                                                                                : target,
                            swapped);
            else
                QDir().mkpath(swapped);
            // Creating the file is enough, its content does not matter. It has to come last, since
            // ditto goes on as soon as it is there.
            QFile release(host.root.file(QStringLiteral("/release")));
            release.open(QIODevice::WriteOnly);
        });
        QString answer;
        const std::optional<QString> error =
            errorOf(host.backend->backupSANConfig(base + QStringLiteral("/a/b/san.zip")), &answer);
        // The thread uses this round's locals and changes the folders checked below, so it must
        // have ended first.
        swapper.join();
        const QString landed = backups() + QLatin1Char('/') + QLatin1String(c.landsIn) + QStringLiteral("/san.zip");
        // The message carries both paths: the folder as it was requested and the place where the
        // archive is now, so the user can find a file that is whole but not where it was asked
        // for.
        EXPECT_EQ(error, QStringLiteral("写入期间文件夹 ") + base + QStringLiteral("/a/b 被重命名或替换；文件位于 ") +
                             landed + QStringLiteral("，不在现在使用该名称的文件夹中"))
            << c.swapped;
        // This looks through the link or into the new folder, so it fails if a later step went by
        // name.
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/a/b/san.zip"))) << c.swapped;
        EXPECT_TRUE(zipEntryNames(landed).contains(QStringLiteral("Xsan/config.plist"))) << c.swapped;
        EXPECT_TRUE(QDir(target + QStringLiteral("/b"))
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty())
            << c.swapped;
    }
}

TEST_F(Maintenance, SanBackupRefusesBadPathsAndAMissingXsanFolder) {
    const QString invalid = QStringLiteral("备份路径无效，需为绝对路径且以 .zip 结尾");
    // "/tmp/zip" ends in the letters but lacks the dot, and the blank path is empty once trimmed.
    // Both get the same message as a relative path or another extension.
    for (const QString& path : {QStringLiteral("backup.zip"), QStringLiteral("/tmp/backup.tar"), QStringLiteral("  "),
                                QStringLiteral("/tmp/zip")})
        EXPECT_EQ(errorOf(host.backend->backupSANConfig(path)), invalid) << path.toStdString();
    // "/" however it is spelled, or a link to it, is refused as the top folder, named as it was given; a folder
    // that is missing or a file is refused as such. Nothing runs, nothing is created.
    QTemporaryDir links;
    const QString toRoot = links.path() + QStringLiteral("/root");
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), toRoot));
    const QString file = backups() + QStringLiteral("/file");
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    const QString top = QStringLiteral(" 是磁盘的顶层文件夹（/），未写入任何内容：请选择其中的某个文件夹");
    // The test for the top folder goes by where the folder leads, the message by how it was
    // written: "/tmp/../x.zip" resolves to "/" but is reported as "/tmp/..". Leading blanks are
    // cut off before either.
    const struct {
        QString path;
        QString message;
    } refusals[] = {
        {QStringLiteral("   /Xsan_backup.zip"), QStringLiteral("/") + top},
        {QStringLiteral("//x.zip"), QStringLiteral("/") + top},
        {QStringLiteral("/./x.zip"), QStringLiteral("/.") + top},
        {QStringLiteral("/tmp/../x.zip"), QStringLiteral("/tmp/..") + top},
        {toRoot + QStringLiteral("/x.zip"), toRoot + top},
        {backups() + QStringLiteral("/gone/deeper/x.zip"),
         QStringLiteral("文件夹 ") + backups() +
             QStringLiteral("/gone/deeper 不存在，未写入任何内容（请先创建该文件夹）")},
        {file + QStringLiteral("/x.zip"), file + QStringLiteral(" 不是文件夹，未写入任何内容")},
    };
    for (const auto& c : refusals)
        EXPECT_EQ(errorOf(host.backend->backupSANConfig(c.path)), c.message) << c.path.toStdString();
    const QString missing =
        QStringLiteral("文件夹 ") + backups() + QStringLiteral("/gone 不存在，未写入任何内容（请先创建该文件夹）");
    // The directory backup and the profile export share the folder check and its wording with the
    // SAN backup.
    EXPECT_EQ(errorOf(host.backend->backupODConfig(backups() + QStringLiteral("/gone/od"), QStringLiteral("pw"))),
              missing);
    EXPECT_EQ(errorOf(host.backend->exportClientProfile(backups() + QStringLiteral("/gone"))), missing);
    EXPECT_TRUE(host.root.journal().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(backups() + QStringLiteral("/gone")));

    // The path is valid here, so the request gets as far as looking for the Xsan folder. The
    // message gives the folder as it is on a real Mac, without the simulated root in front.
    XsanHost bare(QStringLiteral("no-xsan"));
    EXPECT_EQ(errorOf(bare.backend->backupSANConfig(QStringLiteral("/tmp/x.zip"))),
              QStringLiteral("未找到 /Library/Preferences/Xsan，本机可能尚未配置 Xsan"));
    // "backup.zip" would be refused as a relative path too. Getting kSudo shows that privileges
    // are checked before the path.
    XsanHost notReady(QStringLiteral("demo"), XsanHost::Privileges::notReady);
    EXPECT_EQ(errorOf(notReady.backend->backupSANConfig(QStringLiteral("backup.zip"))), kSudo);
}

TEST_F(Maintenance, SanBackupWritesAPrivateZipOfTheXsanFolder) {
    // The apostrophe and the blank try the quoting in the root script, and the upper-case
    // extension shows that .zip is matched in any case.
    const QString destination = backups() + QStringLiteral("/it's SAN_20250602.ZIP");
    QString answer;
    EXPECT_EQ(
        errorOf(host.backend->backupSANConfig(QStringLiteral("  ") + destination + QStringLiteral("\n")), &answer),
        std::nullopt);
    EXPECT_EQ(answer, destination);
    const QStringList names = zipEntryNames(destination);
    // The archive holds the folder itself and not just its files, so unpacking it gives an Xsan
    // folder again.
    EXPECT_TRUE(names.contains(QStringLiteral("Xsan/"))) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Xsan/config.plist")));
    EXPECT_TRUE(names.contains(QStringLiteral("Xsan/Media.cfgp")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(destination).constData(), &st), 0);
    // The archive is for its owner alone: neither the group nor others may read it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The archive is made by a root script, so without a change of owner a file with mode 600
    // could not be opened by the admin who asked for it.
    EXPECT_EQ(QFileInfo(destination).owner(), host.root.adminUser());
    EXPECT_TRUE(tmpLeftovers(host.root).isEmpty());

    const QStringList scripts = bashScripts(host.root);
    ASSERT_EQ(scripts.size(), 1);
    const QString q = QStringLiteral("'") + backups() + QStringLiteral("/it'\\''s SAN_20250602.ZIP'");
    const QStringList lines = scripts[0].split(QLatin1Char('\n'));
    // With set -e first, a failing step ends the script before the archive takes its final name.
    // The EXIT trap runs on success and on failure alike, so cleanup needs no call of its own on
    // each way out.
    EXPECT_EQ(lines.value(0), QStringLiteral("set -e"));
    EXPECT_TRUE(lines.contains(QStringLiteral("trap cleanup EXIT")));
    // Mode and owner are set on the staged archive, never through a link, before it takes its name by a rename.
    const QList<QStringList> chmods = runsOf(host.root, QStringLiteral("/chmod"));
    ASSERT_EQ(chmods.size(), 1);
    // -h makes chmod and chown act on a link itself and not on what it points to.
    EXPECT_EQ(chmods[0].mid(0, 2), (QStringList{QStringLiteral("-h"), QStringLiteral("600")}));
    EXPECT_TRUE(chmods[0].value(2).startsWith(QStringLiteral("./.tolvane-")));
    EXPECT_EQ(runsOf(host.root, QStringLiteral("/chown")).value(0).mid(0, 2),
              (QStringList{QStringLiteral("-h"), host.root.adminUser() + QStringLiteral(":staff")}));
    const QStringList moves = runsOf(host.root, QStringLiteral("/mv")).value(0);
    // -f replaces an earlier file without asking. -h keeps mv from treating a link to a folder as
    // that folder and moving the archive inside it.
    EXPECT_EQ(moves.mid(0, 2), (QStringList{QStringLiteral("-f"), QStringLiteral("-h")}));
    EXPECT_EQ(moves.value(3), QStringLiteral("./it's SAN_20250602.ZIP"));
    Q_UNUSED(q);
    // -c -k makes a zip, and --keepParent puts the Xsan folder at its top. The comparison ends
    // with the source folder, so what follows it is not fixed here.
    EXPECT_EQ(
        runsOf(host.root, QStringLiteral("/ditto")).value(0).mid(0, 5),
        (QStringList{QStringLiteral("-c"), QStringLiteral("-k"), QStringLiteral("--sequesterRsrc"),
                     QStringLiteral("--keepParent"), host.root.file(QStringLiteral("/Library/Preferences/Xsan"))}));
}

// The folder lies on the real disk and not below host.root. The backend must take such a path as
// it is and not look for it inside the simulated root.
TEST_F(Maintenance, BackupsGoToAFolderPickedOutsideTheRoot) {
    QTemporaryDir picked;
    ASSERT_TRUE(picked.isValid());
    QString zip;
    EXPECT_EQ(errorOf(host.backend->backupSANConfig(picked.path() + QStringLiteral("/san.zip")), &zip), std::nullopt);
    EXPECT_TRUE(zipEntryNames(zip).contains(QStringLiteral("Xsan/config.plist")));
    QString image;
    EXPECT_EQ(
        errorOf(host.backend->backupODConfig(picked.path() + QStringLiteral("/od"), QStringLiteral("pw")), &image),
        std::nullopt);
    EXPECT_EQ(image, picked.path() + QStringLiteral("/od.sparseimage"));
    EXPECT_TRUE(QFileInfo(image).isFile());
}

TEST_F(Maintenance, AFailedSanBackupLeavesNoTemporaryArchive) {
    // chmod works on the staged archive, so this fails the backup after the archive was made and
    // before it gets its name.
    fault(host.root, QStringLiteral("chmod"), {}, exits(1, QStringLiteral("chmod: operation refused")));
    EXPECT_EQ(errorOf(host.backend->backupSANConfig(backups() + QStringLiteral("/san.zip"))),
              QStringLiteral("chmod: operation refused"));
    // Shows that ditto did run. Without this the empty list below could just mean that nothing was
    // ever created.
    EXPECT_FALSE(runsOf(host.root, QStringLiteral("/ditto")).isEmpty());
    EXPECT_TRUE(tmpLeftovers(host.root).isEmpty());
}

TEST_F(Maintenance, DirectoryBackupRefusesBadRequestsBeforeRunning) {
    // Each row has one thing wrong and the rest valid, so the message can come from just that
    // check. A carriage return counts as a line break too, even at the very end.
    const struct {
        QString path;
        QString password;
        QString message;
    } cases[] = {
        {QStringLiteral("od.sparseimage"), QStringLiteral("pw"), QStringLiteral("备份路径无效，需为绝对路径")},
        {QStringLiteral("/tmp/od"), QString(), QStringLiteral("请设置镜像加密密码（恢复时必须使用同一密码）")},
        {QStringLiteral("/tmp/od"), QStringLiteral("two\nlines"), QStringLiteral("镜像加密密码不能包含换行符")},
        {QStringLiteral("/tmp/od"), QStringLiteral("ends\r"), QStringLiteral("镜像加密密码不能包含换行符")},
        {QStringLiteral("  /od_20250101.sparseimage"), QStringLiteral("pw"),
         QStringLiteral("/ 是磁盘的顶层文件夹（/），未写入任何内容：请选择其中的某个文件夹")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(host.backend->backupODConfig(c.path, c.password)), c.message);
    EXPECT_TRUE(host.root.journal().isEmpty());
}

TEST_F(Maintenance, DirectoryBackupHandsThePasswordOnlyThroughInput) {
    // The blanks at both ends belong to the password and must not be trimmed, unlike those around
    // a path. The quotes would break a value pasted into a script.
    const QString password = QStringLiteral(" it's a \"secret\" ");
    const QString destination = backups() + QStringLiteral("/od_20250602");
    QString answer;
    EXPECT_EQ(errorOf(host.backend->backupODConfig(destination, password), &answer), std::nullopt);
    // slapconfig adds the extension; the image's key check proves it got the password exactly, twice.
    EXPECT_EQ(answer, destination + QStringLiteral(".sparseimage"));
    // The simulated slapconfig writes the salt in hex behind six characters on the third line, and
    // the SHA-256 of salt and password behind ten characters on the fourth. The hashes agree only
    // if every byte arrived, the outer blanks included.
    const QList<QByteArray> image = readFile(answer).split('\n');
    const QByteArray salt = QByteArray::fromHex(image.value(2).mid(6));
    EXPECT_EQ(image.value(3).mid(10),
              QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256).toHex());

    // Searches the raw journal and not the parsed runs, so the password would be found in any
    // field. "secret" has no quotes or blanks, so it would still be found if the password had been
    // escaped.
    const QString journal = QString::fromUtf8(readFile(host.root.file(QStringLiteral("/.simhost/journal.jsonl"))));
    EXPECT_FALSE(journal.contains(QStringLiteral("secret")));
    ASSERT_EQ(bashScripts(host.root).size(), 1);
    EXPECT_FALSE(bashScripts(host.root)[0].contains(QStringLiteral("secret")));
    const QList<QStringList> slapconfigRuns = runsOf(host.root, QStringLiteral("/slapconfig"));
    ASSERT_EQ(slapconfigRuns.size(), 1);
    EXPECT_EQ(slapconfigRuns[0].value(0), QStringLiteral("-backupdb"));
    EXPECT_TRUE(slapconfigRuns[0].value(1).startsWith(QStringLiteral("./.tolvane-")));
    // slapconfig gets the name without the extension and adds it inside the stage folder, so the
    // backend has to look for the name that came out.
    EXPECT_TRUE(slapconfigRuns[0].value(1).endsWith(QStringLiteral("/od_20250602")));

    // A second run finds the destination taken only when the exact path exists.
    host.root.clearJournal();
    // Puts an empty file at the path without the extension, where the first run left nothing.
    ASSERT_TRUE(QFile(destination).open(QIODevice::WriteOnly));
    EXPECT_EQ(errorOf(host.backend->backupODConfig(destination, password)),
              QStringLiteral("目标已存在：") + destination);
    {
        // The root script says why by a code, so the refusal reads in the interface language.
        LanguageScope english(AppLanguage::english);
        EXPECT_EQ(errorOf(host.backend->backupODConfig(destination, password)),
                  QStringLiteral("The destination already exists: ") + destination);
    }
    // The file that was in the way must still be empty, and slapconfig must not have started since
    // the journal was cleared.
    EXPECT_TRUE(readFile(destination).isEmpty());
    EXPECT_TRUE(runsOf(host.root, QStringLiteral("/slapconfig")).isEmpty());
}

TEST_F(Maintenance, DirectoryBackupAnswersTheImageItFoundOrFails) {
    // The exact destination, when the tool wrote it.
    const QString exact = backups() + QStringLiteral("/od.sparseimage");
    QString answer;
    EXPECT_EQ(errorOf(host.backend->backupODConfig(exact, QStringLiteral("pw")), &answer), std::nullopt);
    EXPECT_EQ(answer, exact);

    // A run that succeeds without writing anything has backed nothing up.
    fault(host.root, QStringLiteral("slapconfig"),
          {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("-backupdb")}}},
          exits(0, {}, QStringLiteral("Backup skipped")));
    EXPECT_EQ(errorOf(host.backend->backupODConfig(backups() + QStringLiteral("/none"), QStringLiteral("pw"))),
              QStringLiteral("slapconfig 未生成备份镜像\nBackup skipped"));
    EXPECT_FALSE(QFileInfo::exists(backups() + QStringLiteral("/none")));

    // The tool's refusal is the error.
    host.root.clearFaults();
    fault(host.root, QStringLiteral("slapconfig"),
          {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("-backupdb")}}},
          exits(1, QStringLiteral("Error: LDAP server not running")));
    EXPECT_EQ(errorOf(host.backend->backupODConfig(backups() + QStringLiteral("/x"), QStringLiteral("pw"))),
              QStringLiteral("Error: LDAP server not running"));
}

TEST_F(Maintenance, HostNamesAreCheckedThenSetInOrder) {
    const QString characters = QStringLiteral("主机名仅允许字母、数字、点与连字符");
    // Where a name breaks several rules, the order of the checks decides: "..." has an empty
    // start, middle and end, and is reported for its start.
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("  \n"), QStringLiteral("主机名不能为空")},
        {QStringLiteral("my host"), characters},
        {QStringLiteral("my_host"), characters},
        // Each refusal names the real fault.
        {QStringLiteral("-host.lan"), QStringLiteral("主机名不能以连字符开头")},
        {QStringLiteral("a..b"), QStringLiteral("主机名中不能有空段（不能有连续的点）")},
        {QStringLiteral(".mac.lan"), QStringLiteral("主机名的第一段不能为空（不能以点开头）")},
        {QStringLiteral(".lan"), QStringLiteral("主机名的第一段不能为空（不能以点开头）")},
        {QStringLiteral("host."), QStringLiteral("主机名的最后一段不能为空（不能以点结尾）")},
        {QStringLiteral("..."), QStringLiteral("主机名的第一段不能为空（不能以点开头）")},
    };
    for (const auto& [name, message] : refused)
        EXPECT_EQ(errorOf(host.backend->setHostName(name)), message) << name.toStdString();
    EXPECT_TRUE(host.root.journal().isEmpty());

    // The outer blanks are cut off before the check, otherwise the name would be refused for its
    // characters.
    EXPECT_EQ(errorOf(host.backend->setHostName(QStringLiteral(" mdc9.studio.lan\n"))), std::nullopt);
    // HostName and ComputerName take the full name, LocalHostName just the part before the first
    // dot: "mdc9.studio.lan" gives "mdc9".
    EXPECT_EQ(runsOf(host.root, QStringLiteral("/scutil")), argLists({{"--set", "HostName", "mdc9.studio.lan"},
                                                                      {"--set", "ComputerName", "mdc9.studio.lan"},
                                                                      {"--set", "LocalHostName", "mdc9"}}));
    EXPECT_EQ(SystemDiscovery::scutilHostName(), QStringLiteral("mdc9.studio.lan"));

    // Letters are not limited to ASCII, and a hyphen is fine anywhere but at the start of the
    // name.
    EXPECT_EQ(errorOf(host.backend->setHostName(QStringLiteral("服务器-1.演示"))), std::nullopt);
    EXPECT_EQ(
        stateObject(host.root, QStringLiteral("hostnames.json")).value(QStringLiteral("LocalHostName")).toString(),
        QStringLiteral("服务器-1"));
}

TEST_F(Maintenance, AFailedHostNameStepStopsTheRest) {
    // Longer than the backend quotes from a tool: of the 500 characters 400 reach the message.
    const QString long500 = QString(500, QLatin1Char('e'));
    // What was set and what was not is said, whichever step failed.
    const QString steps = QStringLiteral("\n已设置：HostName\n未设置：LocalHostName");
    // ComputerName is the second of three steps, so HostName is listed as set and LocalHostName as
    // not set, while the failed step is named at the front. The tool's error text and output are
    // joined by a line break; with neither, the colon is left out too.
    const struct {
        QJsonObject effect;
        QString message;
    } cases[] = {
        {exits(1, QStringLiteral("SCPreferencesLock() failed"), QStringLiteral("out")),
         QStringLiteral("设置 ComputerName 失败：SCPreferencesLock() failed\nout") + steps},
        {exits(1), QStringLiteral("设置 ComputerName 失败") + steps},
        {exits(1, long500), QStringLiteral("设置 ComputerName 失败：") + QString(400, QLatin1Char('e')) + steps},
    };
    for (const auto& c : cases) {
        host.root.clearFaults();
        host.root.clearJournal();
        fault(host.root, QStringLiteral("scutil"),
              {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("--set"), QStringLiteral("ComputerName")}}},
              c.effect);
        EXPECT_EQ(errorOf(host.backend->setHostName(QStringLiteral("edit9.demo.lan"))), c.message);
        // Two runs: HostName and the failed ComputerName. LocalHostName was not tried.
        EXPECT_EQ(runsOf(host.root, QStringLiteral("/scutil")).size(), 2);
    }
    // The step that worked is not undone, which is why the message has to list it. LocalHostName
    // keeps the value the simulated host started with.
    EXPECT_EQ(stateObject(host.root, QStringLiteral("hostnames.json")).value(QStringLiteral("HostName")).toString(),
              QStringLiteral("edit9.demo.lan"));
    EXPECT_EQ(
        stateObject(host.root, QStringLiteral("hostnames.json")).value(QStringLiteral("LocalHostName")).toString(),
        QStringLiteral("mdc1"));
}

TEST_F(Maintenance, AHostNameStepThatTimesOutSaysWhatWasSet) {
    // Delays the last step beyond the time the backend allows for it. No step follows, so the
    // message ends with the list of what was set and has no line for what was not.
    fault(host.root, QStringLiteral("scutil"),
          {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("--set"), QStringLiteral("LocalHostName")}}},
          {{QStringLiteral("sleep"), 30}});
    const std::optional<QString> error = errorOf(host.backend->setHostName(QStringLiteral("slow9.demo.lan")));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->startsWith(QStringLiteral("命令超时："))) << error->toStdString();
    EXPECT_TRUE(error->endsWith(QStringLiteral("\n已设置：HostName, ComputerName"))) << error->toStdString();
}

// A write is judged by what it left: an empty file, an archive that does not read back or a file its owner was not
// given to are failures, and none of them replaces the file already at the destination.
TEST_F(Maintenance, ABackupOrProfileThatIsNotThereWholeIsAFailure) {
    const QString zip = backups() + QStringLiteral("/san.zip");
    const QString profiles = backups() + QStringLiteral("/profiles");
    ASSERT_TRUE(QDir().mkpath(profiles));
    // Writes the file that a failed run must leave as it was, and reports whether all 8 bytes were
    // written.
    const auto keep = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("previous") == 8;
    };
    ASSERT_TRUE(keep(zip));
    ASSERT_TRUE(keep(profiles + QStringLiteral("/DemoSAN.mobileconfig")));
    const QJsonObject diskFull{{QStringLiteral("diskFull"), true}};
    const QJsonObject chownRefused = exits(1, QStringLiteral("chown: ./.tolvane-x/san.zip: Operation not permitted"));
    // Each fault is tried on the archive and on the profile, since both must check the file before
    // it replaces the old one. The chown text comes back as the backend's own message for a denied
    // permission, without the stage path in it.
    const struct {
        const char* name;
        const char* tool;
        QJsonObject effect;
        bool profile;
        QString error;
    } cases[] = {
        {"full disk, archive", "ditto", diskFull, false,
         QStringLiteral("文件 ") + zip + QStringLiteral(" 是空的（磁盘可能已满），不是有效备份，未保留")},
        {"full disk, profile", "xsanctl", diskFull, true,
         QStringLiteral("文件 ") + profiles +
             QStringLiteral("/DemoSAN.mobileconfig 是空的（磁盘可能已满），不是有效备份，未保留")},
        {"chown refused, archive", "chown", chownRefused, false, QStringLiteral("权限被拒绝。")},
        {"chown refused, profile", "chown", chownRefused, true, QStringLiteral("权限被拒绝。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.root.clearFaults();
        fault(host.root, QString::fromLatin1(c.tool), {}, c.effect);
        const std::optional<QString> error = c.profile ? errorOf(host.backend->exportClientProfile(profiles))
                                                       : errorOf(host.backend->backupSANConfig(zip));
        ASSERT_TRUE(error.has_value());
        // Compares the beginning alone, so the backend may add details after the sentence.
        EXPECT_TRUE(error->startsWith(c.error)) << error->toStdString();
        // Holds because the new file is built in the stage folder and takes the name by a rename
        // at the very end; writing straight to the destination would have emptied the old file
        // first.
        EXPECT_EQ(readFile(c.profile ? profiles + QStringLiteral("/DemoSAN.mobileconfig") : zip),
                  QByteArray("previous"));
    }
}

// Builds its own hosts, as the fixture's host has privileges and an Xsan setup. The requests are
// bad in other ways too, such as a relative path with no password or an empty host name, so kSudo
// shows that privileges are checked first.
TEST(MaintenanceChecks, EveryOperationNeedsPrivilegesFirst) {
    XsanHost host(QStringLiteral("no-xsan"), XsanHost::Privileges::notReady);
    EXPECT_EQ(errorOf(host.backend->exportClientProfile(std::nullopt)), kSudo);
    EXPECT_EQ(errorOf(host.backend->backupODConfig(QStringLiteral("x"), QString())), kSudo);
    EXPECT_EQ(errorOf(host.backend->setHostName(QString())), kSudo);
    // This host has the privileges but not the Xsan tools, so the next check answers, again before
    // anything is run.
    XsanHost noTools(QStringLiteral("no-xsan"));
    EXPECT_EQ(errorOf(noTools.backend->exportClientProfile(std::nullopt)),
              QStringLiteral("本机未安装或未找到 Xsan 管理组件"));
    EXPECT_TRUE(noTools.root.journal().isEmpty());
}

} // namespace
