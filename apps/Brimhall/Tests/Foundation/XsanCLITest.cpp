/*
 * Checks which path each tool lookup returns, and how the found tools are summed up in words,
 * against a simulated root. The tests plant links or plain files at candidate places below that
 * root and compare the answers with the same places mapped by root.file. Lookups read the file
 * system anew on each call, so tools can be added or removed between two checks.
 */
#include "ChineseText.h"
#include "Services/XsanCLI.h"
#include "Platform/SystemRoot.h"
#include "SimRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kBundle = QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/");

// GoogleTest builds a new fixture for each test, so every test works with its own SimRoot object.
class XsanCLITest : public ::testing::Test {
protected:
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("no-xsan")}};

    // A fatal failure here keeps the test body from running without a usable root.
    void SetUp() override { ASSERT_TRUE(root.ok()); }

    // A tool link to the simulated host, as `simhost layout` makes them.
    void link(const QString& path) const {
        const QString at = root.file(path);
        QDir().mkpath(QFileInfo(at).path());
        // The parent folder has to exist before this, since QFile::link does not create it.
        ASSERT_TRUE(QFile::link(SimRoot::simhostBinary(), at));
    }
    void plainFile(const QString& path) const {
        const QString at = root.file(path);
        QDir().mkpath(QFileInfo(at).path());
        QFile f(at);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a program\n");
        f.close();
        // Leaves out every execute bit, so the file exists but cannot be run.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
};

TEST_F(XsanCLITest, NothingInstalled) {
    EXPECT_EQ(XsanCLI::xsanctlPath(), std::nullopt);
    EXPECT_EQ(XsanCLI::cvadminPath(), std::nullopt);
    EXPECT_EQ(XsanCLI::cvlabelPath(), std::nullopt);
    EXPECT_EQ(XsanCLI::snquotaPath(), std::nullopt);
    EXPECT_FALSE(XsanCLI::isToolchainAvailable());
    EXPECT_EQ(XsanCLI::describeToolchain(), QStringLiteral("未检测到 Xsan 管理组件"));
}

// One tool is enough for the toolchain to count as available, even with xsanctl absent.
TEST_F(XsanCLITest, OnlyTheLastCvlabelCandidate) {
    link(QStringLiteral("/usr/local/bin/cvlabel"));
    EXPECT_EQ(XsanCLI::cvlabelPath(), root.file(QStringLiteral("/usr/local/bin/cvlabel")));
    EXPECT_EQ(XsanCLI::xsanctlPath(), std::nullopt);
    EXPECT_TRUE(XsanCLI::isToolchainAvailable());
    EXPECT_EQ(XsanCLI::describeToolchain(), QStringLiteral("已就绪：存储标签"));
}

TEST_F(XsanCLITest, CandidateThatIsNotExecutableIsSkipped) {
    plainFile(QStringLiteral("/usr/sbin/xsanctl"));
    EXPECT_EQ(XsanCLI::xsanctlPath(), std::nullopt);
    link(QStringLiteral("/usr/local/bin/xsanctl"));
    EXPECT_EQ(XsanCLI::xsanctlPath(), root.file(QStringLiteral("/usr/local/bin/xsanctl")));
    // A folder by the tool's name is no tool either.
    QDir().mkpath(root.file(QStringLiteral("/usr/bin/cvadmin")));
    // Folders normally carry execute bits, so a check of permissions alone would accept this one.
    EXPECT_EQ(XsanCLI::cvadminPath(), std::nullopt);
}

// With both places filled, xsanctl is taken from /usr/sbin but cvlabel from the bundle, so one
// shared search order would fail here.
TEST_F(XsanCLITest, EarlierCandidateWinsAndEachListHasItsOwnOrder) {
    link(QStringLiteral("/usr/sbin/xsanctl"));
    link(kBundle + QStringLiteral("xsanctl"));
    link(QStringLiteral("/usr/sbin/cvlabel"));
    link(kBundle + QStringLiteral("cvlabel"));
    link(QStringLiteral("/usr/sbin/cvadmin")); // not a candidate: cvadmin is looked for in /usr/bin
    link(kBundle + QStringLiteral("snquota"));
    EXPECT_EQ(XsanCLI::xsanctlPath(), root.file(QStringLiteral("/usr/sbin/xsanctl")));
    EXPECT_EQ(XsanCLI::cvlabelPath(), root.file(kBundle + QStringLiteral("cvlabel")));
    EXPECT_EQ(XsanCLI::cvadminPath(), std::nullopt);
    EXPECT_EQ(XsanCLI::snquotaPath(), root.file(kBundle + QStringLiteral("snquota")));
    EXPECT_EQ(XsanCLI::describeToolchain(), QStringLiteral("已就绪：SAN 管理、存储标签、配额"));

    link(QStringLiteral("/usr/bin/cvadmin"));
    // Volume control appears second although cvadmin was added last: the words follow a fixed
    // order, not the order of installation.
    EXPECT_EQ(XsanCLI::describeToolchain(), QStringLiteral("已就绪：SAN 管理、卷控制、存储标签、配额"));
    // Nothing is remembered: a removed tool is gone at the next lookup.
    QFile::remove(root.file(QStringLiteral("/usr/sbin/xsanctl")));
    EXPECT_EQ(XsanCLI::xsanctlPath(), root.file(kBundle + QStringLiteral("xsanctl")));
}

} // namespace
