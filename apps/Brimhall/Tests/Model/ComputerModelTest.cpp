/*
 * Checks the values that describe a SAN computer: the raw strings and titles of its role and
 * status, the chip titles of its deployment state, and the equality and hashing of the structures
 * that hold them. The lookups from raw strings search a list of cases written out here. Titles are
 * rendered with the language passed in, so those checks do not depend on the current language. The
 * probing placeholder is shared by the whole process, and its test switches the current language
 * around reading it.
 */
#include "Models/ComputerModel.h"
#include "ChineseText.h"
#include "ModelTestSupport.h"
#include "RawValueCases.h"

#include <gtest/gtest.h>

namespace {

// The application never reads these raw values back; the tests do, to show each names one case exactly.
std::optional<RoleKind> roleKindFromRawValue(const QString& raw) {
    // The candidates are written out by hand, so a role added to the enumeration has to be added
    // here before its raw value can be found.
    return caseWithRawValue(
        raw, std::array{RoleKind::undeployed, RoleKind::primaryMDC, RoleKind::standbyMDC, RoleKind::client});
}
std::optional<ComputerStatus> computerStatusFromRawValue(const QString& raw) {
    return caseWithRawValue(raw, std::array{ComputerStatus::online, ComputerStatus::warning, ComputerStatus::offline});
}

} // namespace

using MDS = HostDeploymentStatus::MDSStatus;
using OD = HostDeploymentStatus::ODStatus;

// Every string is put to both lookups, so a row states what must be refused as well as what must
// be found. Roles use Chinese words as raw values and statuses use lowercase English ones. An
// English title such as "Client", a different case such as "Online" or a Chinese word for a status
// finds nothing.
TEST(ComputerModelTest, RoleAndStatusBuildFromTheirOwnRawValuesOnly) {
    const struct {
        const char* raw;
        std::optional<RoleKind> role;
        std::optional<ComputerStatus> status;
    } cases[] = {
        {"未部署", RoleKind::undeployed, std::nullopt},
        {"主元数据控制器", RoleKind::primaryMDC, std::nullopt},
        {"备用元数据控制器", RoleKind::standbyMDC, std::nullopt},
        {"客户端", RoleKind::client, std::nullopt},
        {"online", std::nullopt, ComputerStatus::online},
        {"warning", std::nullopt, ComputerStatus::warning},
        {"offline", std::nullopt, ComputerStatus::offline},
        {"client", std::nullopt, std::nullopt},
        {"Client", std::nullopt, std::nullopt},
        {"警告", std::nullopt, std::nullopt},
        {"Online", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const QString raw = QString::fromUtf8(c.raw);
        EXPECT_EQ(roleKindFromRawValue(raw), c.role) << c.raw;
        EXPECT_EQ(computerStatusFromRawValue(raw), c.status) << c.raw;
        // Where a lookup is expected to succeed, the way back is checked too, so the raw value and
        // its case map onto each other in both directions.
        if (c.role) {
            EXPECT_EQ(rawValue(*c.role), raw);
        }
        if (c.status) {
            EXPECT_EQ(rawValue(*c.status), raw);
        }
    }
}

// The Chinese titles are the same words as the raw values above, but they are checked on their own
// because a title changes with the language and a raw value does not.
TEST(ComputerModelTest, RoleTitlesInBothLanguages) {
    const struct {
        RoleKind role;
        const char* english;
        const char* chinese;
    } cases[] = {{RoleKind::undeployed, "Not deployed", "未部署"},
                 {RoleKind::primaryMDC, "Primary MDC", "主元数据控制器"},
                 {RoleKind::standbyMDC, "Standby MDC", "备用元数据控制器"},
                 {RoleKind::client, "Client", "客户端"}};
    for (const auto& c : cases) {
        EXPECT_EQ(title(c.role).render(AppLanguage::english), QString::fromUtf8(c.english));
        EXPECT_EQ(title(c.role).render(AppLanguage::zhHans), QString::fromUtf8(c.chinese));
    }
}

// The MDS chip must follow the MDS state alone and the OD chip the OD state alone. The rows
// therefore pair unlike states, such as a missing toolchain with an undeployed directory.
TEST(ComputerModelTest, ChipTitlesLookAtTheirOwnHalfOnly) {
    const struct {
        MDS mds;
        OD od;
        const char* mdsEnglish;
        const char* odEnglish;
        const char* mdsChinese;
        const char* odChinese;
    } cases[] = {
        {MDS::controller, OD::replica, "MDS deployed", "OD Replica", "MDS 已部署", "OD Replica"},
        {MDS::toolsMissing, OD::notDeployed, "Xsan tools missing", "OD not deployed", "无 Xsan 工具链", "OD 未部署"},
        {MDS::notDeployed, OD::master, "MDS not deployed", "OD Master", "MDS 未部署", "OD Master"},
        {MDS::unknown, OD::unknown, "MDS status unknown", "OD status unknown", "MDS 状态未知", "OD 状态未知"},
    };
    for (const auto& c : cases) {
        HostDeploymentStatus status{c.mds, c.od, QStringLiteral("DemoSAN"), UiText::raw(QStringLiteral("a")),
                                    UiText::raw(QStringLiteral("b"))};
        // Same two states as the first value, but without a SAN name and with other details.
        HostDeploymentStatus otherDetails{c.mds, c.od, std::nullopt, UiText::raw(QStringLiteral("c")),
                                          UiText::raw(QStringLiteral("d"))};
        // Shows that the two values really differ. Without this, the equal titles below would
        // prove nothing about the details being ignored.
        EXPECT_NE(status, otherDetails);
        EXPECT_EQ(status.mdsChipTitle().render(AppLanguage::english), QString::fromUtf8(c.mdsEnglish));
        EXPECT_EQ(status.odChipTitle().render(AppLanguage::english), QString::fromUtf8(c.odEnglish));
        // The titles are compared before rendering, so the result does not hang on one language's
        // wording.
        EXPECT_EQ(otherDetails.mdsChipTitle(), status.mdsChipTitle());
        EXPECT_EQ(otherDetails.odChipTitle(), status.odChipTitle());
        EXPECT_EQ(status.mdsChipTitle().render(AppLanguage::zhHans), QString::fromUtf8(c.mdsChinese));
        EXPECT_EQ(status.odChipTitle().render(AppLanguage::zhHans), QString::fromUtf8(c.odChinese));
    }
}

// The placeholder is built once per run: this is the only test that reads it.
TEST(ComputerModelTest, ProbingKeepsTheDetailsOfItsFirstRead) {
    {
        // The scope is opened before the placeholder is read, and the surrounding block closes it
        // again before the English scope below begins.
        LanguageScope chinese(AppLanguage::zhHans);
        const HostDeploymentStatus& probing = HostDeploymentStatus::probing();
        EXPECT_EQ(probing.mds, MDS::unknown);
        EXPECT_EQ(probing.od, OD::unknown);
        EXPECT_EQ(probing.listedSanName, std::nullopt);
        EXPECT_EQ(probing.mdsDetail, QStringLiteral("尚未探测"));
        EXPECT_EQ(probing.odDetail, QStringLiteral("尚未探测"));
    }
    LanguageScope english(AppLanguage::english);
    const HostDeploymentStatus& probing = HostDeploymentStatus::probing();
    // Compares addresses, not contents: repeated calls must hand out the same object, and an equal
    // but rebuilt one would fail here.
    EXPECT_EQ(&probing, &HostDeploymentStatus::probing());
    // The details are expected to match the same Chinese words under the English scope, while the
    // chip titles below follow the language they are given.
    EXPECT_EQ(probing.mdsDetail, QStringLiteral("尚未探测"));
    EXPECT_EQ(probing.odDetail, QStringLiteral("尚未探测"));
    EXPECT_EQ(probing.mdsChipTitle().render(AppLanguage::english), QStringLiteral("MDS status unknown"));
    EXPECT_EQ(probing.odChipTitle().render(AppLanguage::english), QStringLiteral("OD status unknown"));
}

TEST(ComputerModelTest, EqualityAndHashingCoverEveryField) {
    // The fields are filled by position. Several neighbours share a type, such as the strings and
    // the two flags, so swapping them would still compile.
    const XsanComputer computer{QUuid::createUuid(),
                                QStringLiteral("edit01.demo.lan"),
                                QStringLiteral("10.0.1.21"),
                                QStringLiteral("10.0.10.21"),
                                RoleKind::client,
                                ComputerStatus::online,
                                UiText::raw(QStringLiteral("macOS 14.5")),
                                UiText::raw(QStringLiteral("8.0")),
                                true,
                                true,
                                std::nullopt,
                                std::nullopt};
    XsanComputer copy = computer;
    // Checked before the change, so that the inequality further down can come only from the field
    // that was altered.
    EXPECT_EQ(computer, copy);
    EXPECT_EQ(qHash(computer), qHash(copy));
    // An empty text shows nothing, yet setting it has to count as a change to the computer.
    copy.note = UiText::raw(QString());
    EXPECT_NE(computer, copy);

    // A fixed time in UTC keeps the value the same on every run and in every time zone.
    const QDateTime created(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
    const SANInfo info{QStringLiteral("DemoSAN"),
                       QStringLiteral("Admin"),
                       QStringLiteral("admin@demo.lan"),
                       QStringLiteral("10.0.10.0/24"),
                       created,
                       QStringLiteral("mdc1.demo.lan"),
                       QStringLiteral("/LDAPv3/mdc1.demo.lan")};
    SANInfo later = info;
    EXPECT_EQ(info, later);
    EXPECT_EQ(qHash(info), qHash(later));
    // One millisecond is enough to make two values differ, so the creation time must be compared
    // at full precision and not by day or second.
    later.createdAt = created.addMSecs(1);
    EXPECT_NE(info, later);

    const HostDeploymentStatus status{MDS::controller, OD::master, std::nullopt, UiText::raw(QStringLiteral("x")),
                                      UiText::raw(QStringLiteral("y"))};
    // Hashing a fresh copy shows that the hash comes from the contents and not from the object's
    // address.
    EXPECT_EQ(qHash(status), qHash(HostDeploymentStatus(status)));
}
