// Client profile, SAN and directory backups, and host names.
#include "Services/SystemDiscovery.h"
#include "XsanWriteSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kSudo = QStringLiteral("需要管理员权限，请注销后重新登录管理员账户");

QStringList tmpLeftovers(const SimRoot& root) {
    return QDir(root.file(QStringLiteral("/tmp")))
        .entryList({QStringLiteral("tolvane-xsan*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

class Maintenance : public ::testing::Test {
protected:
    XsanHost host;
    QString backups() const {
        const QString folder =
            host.root.file(QStringLiteral("/Users/") + host.root.adminUser() + QStringLiteral("/Backups"));
        return folder;
    }
};

TEST_F(Maintenance, ProfileExportFindsThePathInTheToolsOutput) {
    // Only a path that names a file this run wrote is an answer; any other output is the failure's text. The
    // files the run "wrote" carry a modification time after its start; the stale one an old time.
    QTemporaryDir written;
    const QString dir = written.path();
    const auto touch = [&dir](const char* name, qint64 secondsFromNow) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(
            f.setFileTime(QDateTime::currentDateTime().addSecs(secondsFromNow), QFileDevice::FileModificationTime));
    };
    for (const char* name : {"x.mobileconfig", "DemoSAN.MobileConfig", "p.mobileconfig"})
        touch(name, 3600);
    touch("stale.mobileconfig", -3600);
    const struct {
        QString out;
        QString err;
        std::optional<QString> answer;
        std::optional<QString> error;
    } cases[] = {
        {QStringLiteral("Exporting...\nProfile SAVED AT\t") + dir + QStringLiteral("/x.mobileconfig\n"),
         {},
         dir + QStringLiteral("/x.mobileconfig"),
         {}},
        {QStringLiteral("Profile saved at   ") + dir + QStringLiteral("/DemoSAN.MobileConfig now"),
         {},
         dir + QStringLiteral("/DemoSAN.MobileConfig"),
         {}},
        {QStringLiteral("done"),
         QStringLiteral("wrote ") + dir + QStringLiteral("/p.mobileconfig"),
         dir + QStringLiteral("/p.mobileconfig"),
         {}},
        // A blank inside the path: the piece found names no file.
        {QStringLiteral("saved at ") + dir + QStringLiteral("/a b/x.mobileconfig"),
         {},
         {},
         QStringLiteral("saved at ") + dir + QStringLiteral("/a b/x.mobileconfig")},
        {QStringLiteral("Profile saved at /nowhere/DemoSAN.mobileconfig"),
         {},
         {},
         QStringLiteral("Profile saved at /nowhere/DemoSAN.mobileconfig")},
        {QStringLiteral("  nothing to report \n"), {}, {}, QStringLiteral("nothing to report")},
        // A profile an earlier export left at the printed path is not this run's.
        {QStringLiteral("Profile saved at ") + dir + QStringLiteral("/stale.mobileconfig"),
         {},
         {},
         QStringLiteral("导出未写入描述文件：") + dir + QStringLiteral("/stale.mobileconfig 是之前留下的旧文件")},
        {{}, {}, {}, QStringLiteral("未找到导出的描述文件（工具未给出文件路径）")},
    };
    for (const auto& c : cases) {
        host.root.clearFaults();
        QJsonObject effect = exits(0, c.err, c.out);
        fault(host.root, QStringLiteral("xsanctl"),
              {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("exportClientProfile")}}}, effect);
        QString answer = QStringLiteral("unset");
        EXPECT_EQ(errorOf(host.backend->exportClientProfile(std::nullopt), &answer), c.error) << c.out.toStdString();
        if (c.answer) {
            EXPECT_EQ(answer, *c.answer) << c.out.toStdString();
        }
    }
    // Blank folders are no folder; a failing run reports its output.
    host.root.clearJournal();
    (void)errorOf(host.backend->exportClientProfile(QStringLiteral("  \n")));
    EXPECT_EQ(runsOf(host.root, QStringLiteral("/xsanctl")), QList<QStringList>{args({"exportClientProfile"})});
    host.root.clearFaults();
    fault(host.root, QStringLiteral("xsanctl"), {}, exits(3, QStringLiteral("no profile")));
    EXPECT_EQ(errorOf(host.backend->exportClientProfile(std::nullopt)), QStringLiteral("no profile"));
}

TEST_F(Maintenance, ProfileExportWritesIntoTheGivenFolder) {
    ASSERT_TRUE(QDir().mkpath(backups()));
    QString answer;
    EXPECT_EQ(
        errorOf(host.backend->exportClientProfile(QStringLiteral(" ") + backups() + QStringLiteral(" ")), &answer),
        std::nullopt);
    EXPECT_EQ(answer, backups() + QStringLiteral("/DemoSAN.mobileconfig"));
    EXPECT_TRUE(readFile(answer).contains("<string>DemoSAN</string>"));
    EXPECT_EQ(
        runsOf(host.root, QStringLiteral("/xsanctl")),
        (QList<QStringList>{QStringList{QStringLiteral("exportClientProfile"), QStringLiteral("--path"), backups()}}));
}

TEST_F(Maintenance, SanBackupRefusesBadPathsAndAMissingXsanFolder) {
    const QString invalid = QStringLiteral("备份路径无效，需为绝对路径且以 .zip 结尾");
    for (const QString& path : {QStringLiteral("backup.zip"), QStringLiteral("/tmp/backup.tar"), QStringLiteral("  "),
                                QStringLiteral("/tmp/zip")})
        EXPECT_EQ(errorOf(host.backend->backupSANConfig(path)), invalid) << path.toStdString();
    // A folder of spaces joined to the file name trims to a file in "/": refused, nothing runs.
    for (const QString& path : {QStringLiteral("   /Xsan_backup.zip"), QStringLiteral("/Xsan_backup.zip")})
        EXPECT_EQ(errorOf(host.backend->backupSANConfig(path)),
                  QStringLiteral("备份文件夹无效：请选择一个文件夹（不能为空）"))
            << path.toStdString();
    EXPECT_TRUE(host.root.journal().isEmpty());

    XsanHost bare(QStringLiteral("no-xsan"));
    EXPECT_EQ(errorOf(bare.backend->backupSANConfig(QStringLiteral("/tmp/x.zip"))),
              QStringLiteral("未找到 /Library/Preferences/Xsan，本机可能尚未配置 Xsan"));
    XsanHost notReady(QStringLiteral("demo"), XsanHost::Privileges::notReady);
    EXPECT_EQ(errorOf(notReady.backend->backupSANConfig(QStringLiteral("backup.zip"))), kSudo);
}

TEST_F(Maintenance, SanBackupWritesAPrivateZipOfTheXsanFolder) {
    const QString destination = backups() + QStringLiteral("/it's SAN_20250602.ZIP");
    QString answer;
    EXPECT_EQ(
        errorOf(host.backend->backupSANConfig(QStringLiteral("  ") + destination + QStringLiteral("\n")), &answer),
        std::nullopt);
    EXPECT_EQ(answer, destination);
    const QStringList names = zipEntryNames(destination);
    EXPECT_TRUE(names.contains(QStringLiteral("Xsan/"))) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Xsan/config.plist")));
    EXPECT_TRUE(names.contains(QStringLiteral("Xsan/Media.cfgp")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(destination).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QFileInfo(destination).owner(), host.root.adminUser());
    EXPECT_TRUE(tmpLeftovers(host.root).isEmpty());

    const QStringList scripts = bashScripts(host.root);
    ASSERT_EQ(scripts.size(), 1);
    const QString q = QStringLiteral("'") + backups() + QStringLiteral("/it'\\''s SAN_20250602.ZIP'");
    const QStringList lines = scripts[0].split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("set -e"));
    EXPECT_TRUE(lines.contains(QStringLiteral("trap cleanup EXIT")));
    EXPECT_TRUE(lines.contains(QStringLiteral("'") + host.root.file(QStringLiteral("/bin/chmod")) +
                               QStringLiteral("' 600 ") + q));
    EXPECT_TRUE(lines.contains(QStringLiteral("'") + host.root.file(QStringLiteral("/usr/sbin/chown")) +
                               QStringLiteral("' '") + host.root.adminUser() + QStringLiteral("':staff ") + q +
                               QStringLiteral(" 2>/dev/null || true")));
    EXPECT_EQ(lines.last(),
              QStringLiteral("'") + host.root.file(QStringLiteral("/bin/ls")) + QStringLiteral("' -la ") + q);
    EXPECT_EQ(
        runsOf(host.root, QStringLiteral("/ditto")).value(0).mid(0, 5),
        (QStringList{QStringLiteral("-c"), QStringLiteral("-k"), QStringLiteral("--sequesterRsrc"),
                     QStringLiteral("--keepParent"), host.root.file(QStringLiteral("/Library/Preferences/Xsan"))}));
}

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
    fault(host.root, QStringLiteral("chmod"), {}, exits(1, QStringLiteral("chmod: operation refused")));
    EXPECT_EQ(errorOf(host.backend->backupSANConfig(backups() + QStringLiteral("/san.zip"))),
              QStringLiteral("chmod: operation refused"));
    EXPECT_FALSE(runsOf(host.root, QStringLiteral("/ditto")).isEmpty());
    EXPECT_TRUE(tmpLeftovers(host.root).isEmpty());
}

TEST_F(Maintenance, DirectoryBackupRefusesBadRequestsBeforeRunning) {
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
         QStringLiteral("备份文件夹无效：请选择一个文件夹（不能为空）")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(host.backend->backupODConfig(c.path, c.password)), c.message);
    EXPECT_TRUE(host.root.journal().isEmpty());
}

TEST_F(Maintenance, DirectoryBackupHandsThePasswordOnlyThroughInput) {
    const QString password = QStringLiteral(" it's a \"secret\" ");
    const QString destination = backups() + QStringLiteral("/od_20250602");
    QString answer;
    EXPECT_EQ(errorOf(host.backend->backupODConfig(destination, password), &answer), std::nullopt);
    // slapconfig adds the extension; the image's key check proves it got the password exactly, twice.
    EXPECT_EQ(answer, destination + QStringLiteral(".sparseimage"));
    const QList<QByteArray> image = readFile(answer).split('\n');
    const QByteArray salt = QByteArray::fromHex(image.value(2).mid(6));
    EXPECT_EQ(image.value(3).mid(10),
              QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256).toHex());

    const QString journal = QString::fromUtf8(readFile(host.root.file(QStringLiteral("/.simhost/journal.jsonl"))));
    EXPECT_FALSE(journal.contains(QStringLiteral("secret")));
    ASSERT_EQ(bashScripts(host.root).size(), 1);
    EXPECT_FALSE(bashScripts(host.root)[0].contains(QStringLiteral("secret")));
    EXPECT_EQ(runsOf(host.root, QStringLiteral("/slapconfig")),
              (QList<QStringList>{{QStringLiteral("-backupdb"), destination}}));

    // A second run finds the destination taken only when the exact path exists.
    host.root.clearJournal();
    ASSERT_TRUE(QFile(destination).open(QIODevice::WriteOnly));
    EXPECT_EQ(errorOf(host.backend->backupODConfig(destination, password)),
              QStringLiteral("目标已存在：") + destination);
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
              QStringLiteral("ls: ") + backups() + QStringLiteral("/none: No such file or directory\nBackup skipped"));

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
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("  \n"), QStringLiteral("主机名不能为空")},
        {QStringLiteral("my host"), characters},
        {QStringLiteral("my_host"), characters},
        {QStringLiteral("-host.lan"), characters},
        {QStringLiteral("a..b"), characters},
        {QStringLiteral(".lan"), characters},
        {QStringLiteral("host."), characters},
        {QStringLiteral("..."), characters},
    };
    for (const auto& [name, message] : refused)
        EXPECT_EQ(errorOf(host.backend->setHostName(name)), message) << name.toStdString();
    EXPECT_TRUE(host.root.journal().isEmpty());

    EXPECT_EQ(errorOf(host.backend->setHostName(QStringLiteral(" mdc9.studio.lan\n"))), std::nullopt);
    EXPECT_EQ(runsOf(host.root, QStringLiteral("/scutil")), argLists({{"--set", "HostName", "mdc9.studio.lan"},
                                                                      {"--set", "ComputerName", "mdc9.studio.lan"},
                                                                      {"--set", "LocalHostName", "mdc9"}}));
    EXPECT_EQ(SystemDiscovery::scutilHostName(), QStringLiteral("mdc9.studio.lan"));

    EXPECT_EQ(errorOf(host.backend->setHostName(QStringLiteral("服务器-1.演示"))), std::nullopt);
    EXPECT_EQ(
        stateObject(host.root, QStringLiteral("hostnames.json")).value(QStringLiteral("LocalHostName")).toString(),
        QStringLiteral("服务器-1"));
}

TEST_F(Maintenance, AFailedHostNameStepStopsTheRest) {
    const QString long500 = QString(500, QLatin1Char('e'));
    const struct {
        QJsonObject effect;
        QString message;
    } cases[] = {
        {exits(1, QStringLiteral("SCPreferencesLock() failed"), QStringLiteral("out")),
         QStringLiteral("设置 ComputerName 失败：SCPreferencesLock() failed\nout")},
        {exits(1), QStringLiteral("设置 ComputerName 失败")},
        {exits(1, long500), QStringLiteral("设置 ComputerName 失败：") + QString(400, QLatin1Char('e'))},
    };
    for (const auto& c : cases) {
        host.root.clearFaults();
        host.root.clearJournal();
        fault(host.root, QStringLiteral("scutil"),
              {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("--set"), QStringLiteral("ComputerName")}}},
              c.effect);
        EXPECT_EQ(errorOf(host.backend->setHostName(QStringLiteral("edit9.demo.lan"))), c.message);
        EXPECT_EQ(runsOf(host.root, QStringLiteral("/scutil")).size(), 2);
    }
    EXPECT_EQ(stateObject(host.root, QStringLiteral("hostnames.json")).value(QStringLiteral("HostName")).toString(),
              QStringLiteral("edit9.demo.lan"));
    EXPECT_EQ(
        stateObject(host.root, QStringLiteral("hostnames.json")).value(QStringLiteral("LocalHostName")).toString(),
        QStringLiteral("mdc1"));
}

TEST(MaintenanceChecks, EveryOperationNeedsPrivilegesFirst) {
    XsanHost host(QStringLiteral("no-xsan"), XsanHost::Privileges::notReady);
    EXPECT_EQ(errorOf(host.backend->exportClientProfile(std::nullopt)), kSudo);
    EXPECT_EQ(errorOf(host.backend->backupODConfig(QStringLiteral("x"), QString())), kSudo);
    EXPECT_EQ(errorOf(host.backend->setHostName(QString())), kSudo);
    XsanHost noTools(QStringLiteral("no-xsan"));
    EXPECT_EQ(errorOf(noTools.backend->exportClientProfile(std::nullopt)),
              QStringLiteral("本机未安装或未找到 Xsan 管理组件"));
    EXPECT_TRUE(noTools.root.journal().isEmpty());
}

} // namespace
