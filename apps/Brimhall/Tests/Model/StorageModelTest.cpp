/*
 * Checks the storage model's value types: the exact raw strings of three enumerations, the volume
 * state's titles in two languages, what a LUN derives from its volume name, status and note, and
 * what counts in equality and hashing. Most checks run over a table of inputs and expected
 * results; the last test alters copies of a base value. Small builders supply complete records, so
 * a case names just what it varies. LUNs and pools get random ids, so two built separately are
 * unequal and equality checks must start from a copy.
 */
#include "Models/StorageModel.h"
#include "ModelTestSupport.h"
#include "RawValueCases.h"
#include "TestLUN.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The application never reads these raw values back; the tests do, to show each names one case exactly.
std::optional<VolumeState> volumeStateFromRawValue(const QString& raw) {
    // The states are listed by hand, while the strategies below come from the model's own array. A
    // state added to the enumeration must be added here too, or its raw value will find no case.
    return caseWithRawValue(
        raw, std::array{VolumeState::online, VolumeState::started, VolumeState::stopped, VolumeState::mounting});
}
std::optional<AllocationStrategy> allocationStrategyFromRawValue(const QString& raw) {
    return caseWithRawValue(raw, allocationStrategyAllCases);
}
std::optional<LUNStatus> lunStatusFromRawValue(const QString& raw) {
    return caseWithRawValue(raw, std::array{LUNStatus::online, LUNStatus::warning, LUNStatus::offline});
}

// Each call draws a new id, so two LUNs built with equal arguments still differ. Compare a LUN
// with its own copy, not with a second call.
XsanLUN lun(std::optional<QString> volumeName, LUNStatus status = LUNStatus::online,
            std::optional<UiText> note = std::nullopt) {
    XsanLUN l = testLUN(QUuid::createUuid(), QStringLiteral("/dev/disk4"), QStringLiteral("Media_D1"));
    // 2 to the 40th, 1,099,511,627,776. The 64-bit literal is needed, as shifting a 32-bit int by
    // 40 is undefined.
    l.size = 1ULL << 40;
    l.vendor = QStringLiteral("Promise");
    l.product = QStringLiteral("VTrak");
    l.wwn = QStringLiteral("600000e00d1100000011");
    l.volumeName = volumeName;
    l.status = status;
    l.note = note;
    return l;
}

StoragePool pool(const QString& name) {
    return StoragePool{QUuid::createUuid(), name, name, 16, QStringLiteral("data"), {QUuid::createUuid()}, 100, 10};
}

// The id is fixed, unlike those of LUNs and pools, so two volumes built from the same pools in the
// same order are equal. The pool order check below relies on this.
XsanVolume volume(QList<StoragePool> pools) {
    return XsanVolume{QUuid(QStringLiteral("{6f1b2c3d-0000-4000-8000-000000000001}")),
                      QStringLiteral("Media"),
                      VolumeState::online,
                      QStringLiteral("Xsan"),
                      QStringLiteral("mdc1.demo.lan"),
                      1000,
                      400,
                      600,
                      65536,
                      AllocationStrategy::roundRobin,
                      false,
                      true,
                      false,
                      pools,
                      std::nullopt};
}

} // namespace

// Rows run both ways: the text must give the case, and the case must give the same text back. Rows
// without a case show that the match is exact, as the English identifier, a capital letter, a
// leading space and the empty string find nothing.
TEST(StorageModelTest, EnumerationsBuildFromTheirExactRawValueOnly) {
    const struct {
        const char* raw;
        std::optional<VolumeState> state;
    } volumeCases[] = {{"在线", VolumeState::online},    {"已启动", VolumeState::started},
                       {"已停止", VolumeState::stopped}, {"挂载中", VolumeState::mounting},
                       {"stopped", std::nullopt},        {"Stopped", std::nullopt},
                       {" 已停止", std::nullopt},        {"", std::nullopt}};
    for (const auto& c : volumeCases) {
        EXPECT_EQ(volumeStateFromRawValue(QString::fromUtf8(c.raw)), c.state) << c.raw;
        if (c.state) {
            EXPECT_EQ(rawValue(*c.state), QString::fromUtf8(c.raw));
        }
    }

    const struct {
        const char* raw;
        std::optional<AllocationStrategy> strategy;
    } allocationCases[] = {{"轮询", AllocationStrategy::roundRobin},
                           {"均衡", AllocationStrategy::balance},
                           {"填满", AllocationStrategy::fill},
                           {"roundRobin", std::nullopt},
                           {"Fill", std::nullopt}};
    for (const auto& c : allocationCases) {
        EXPECT_EQ(allocationStrategyFromRawValue(QString::fromUtf8(c.raw)), c.strategy) << c.raw;
        if (c.strategy) {
            EXPECT_EQ(rawValue(*c.strategy), QString::fromUtf8(c.raw));
        }
    }

    // 在线 belongs to both a volume state and a LUN status, while 已停止 is a volume state but no LUN
    // status. A raw value therefore has a meaning only together with its type.
    const struct {
        const char* raw;
        std::optional<LUNStatus> status;
    } lunCases[] = {{"在线", LUNStatus::online},
                    {"警告", LUNStatus::warning},
                    {"离线", LUNStatus::offline},
                    {"warning", std::nullopt},
                    {"已停止", std::nullopt}};
    for (const auto& c : lunCases) {
        EXPECT_EQ(lunStatusFromRawValue(QString::fromUtf8(c.raw)), c.status) << c.raw;
        if (c.status) {
            EXPECT_EQ(rawValue(*c.status), QString::fromUtf8(c.raw));
        }
    }

    // std::array compares element by element, so the order counts as well as the members. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(allocationStrategyAllCases,
              (std::array{AllocationStrategy::roundRobin, AllocationStrategy::balance, AllocationStrategy::fill}));
}

// The language is passed to each render call, so the test leaves no shared language setting
// changed for the tests after it.
TEST(StorageModelTest, VolumeStateTitleFollowsTheCurrentLanguage) {
    const struct {
        VolumeState state;
        const char* english;
        const char* chinese;
    } cases[] = {{VolumeState::online, "Online", "在线"},
                 {VolumeState::started, "Started", "已启动"},
                 {VolumeState::stopped, "Stopped", "已停止"},
                 {VolumeState::mounting, "Mounting", "挂载中"}};
    for (const auto& c : cases) {
        EXPECT_EQ(title(c.state).render(AppLanguage::english), QString::fromUtf8(c.english));
        EXPECT_EQ(title(c.state).render(AppLanguage::zhHans), QString::fromUtf8(c.chinese));
    }
}

// Blank means nothing is left after trimming: an absent name, a null string, mixed ASCII
// whitespace and the ideographic space U+3000 leave a LUN unassigned, while " x " assigns it.
// Relabelling must be the exact opposite in each row.
TEST(StorageModelTest, AssignmentAndRelabellingDependOnANonBlankVolumeName) {
    const struct {
        std::optional<QString> volumeName;
        bool assigned;
    } cases[] = {
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("  \n\t \r\n"), false},
        {QStringLiteral("\u3000"), false},
        {QStringLiteral("Media"), true},
        {QStringLiteral(" x "), true},
    };
    for (const auto& c : cases) {
        const XsanLUN value = lun(c.volumeName);
        EXPECT_EQ(value.isAssignedToVolume(), c.assigned)
            << c.volumeName.value_or(QStringLiteral("<absent>")).toStdString();
        EXPECT_EQ(value.canRelabel(), !c.assigned);
    }
}

// A note counts by being present, not by its text, so an online LUN with an empty note still
// warns. Warning and offline need no note.
TEST(StorageModelTest, WarningComesFromStatusOrAnyNote) {
    const struct {
        LUNStatus status;
        std::optional<UiText> note;
        bool warning;
    } cases[] = {
        {LUNStatus::online, std::nullopt, false},
        {LUNStatus::online, UiText::raw(QString()), true},
        {LUNStatus::online, UiText::raw(QStringLiteral("verify failed")), true},
        {LUNStatus::warning, std::nullopt, true},
        {LUNStatus::offline, std::nullopt, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lun(std::nullopt, c.status, c.note).hasWarning(), c.warning) << rawValue(c.status).toStdString();
}

// Hashes are compared for equal values only: those must hash alike, while unequal values may
// collide, so no difference of hashes is asserted.
TEST(StorageModelTest, EqualityAndHashingCoverEveryFieldInOrder) {
    const StoragePool metadata = pool(QStringLiteral("MetadataAndJournal"));
    const StoragePool data = pool(QStringLiteral("Data"));
    const XsanVolume a = volume({metadata, data});
    XsanVolume b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    b.used = 401; // same id, different content
    EXPECT_NE(a, b);
    EXPECT_NE(volume({metadata, data}), volume({data, metadata}));

    XsanVolume reason = a;
    reason.failureReason = UiText::raw(QString());
    EXPECT_NE(a, reason); // absent is not empty

    StoragePool reordered = data;
    reordered.lunIDs = {QUuid::createUuid(), QUuid::createUuid()};
    StoragePool swapped = reordered;
    // Both lists hold the same two ids, so only their order can make the pools unequal.
    std::swap(swapped.lunIDs[0], swapped.lunIDs[1]);
    EXPECT_NE(reordered, swapped);

    const XsanLUN l = lun(QStringLiteral("Media"));
    XsanLUN m = l;
    EXPECT_EQ(l, m);
    EXPECT_EQ(qHash(l), qHash(m));
    m.poolName = QStringLiteral("Data");
    EXPECT_NE(l, m);
}
