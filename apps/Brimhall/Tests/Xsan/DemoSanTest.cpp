/*
 * Runs the backend against the demo SAN and checks what a scan shows before and after labels are
 * written. Each test builds its own XsanHost, acts through its backend, and then calls refresh for
 * a new snapshot, because a snapshot already taken does not change. The helpers find LUNs and
 * pools inside such a snapshot. The tests tie labels to volumes: a disk belongs to a pool only
 * while it carries the label the configuration expects.
 */
#include "Services/SystemDiscovery.h"
#include "XsanTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Returns a reference into the snapshot, so the snapshot must outlive it. A missing device records
// a failure without ending the test, and the empty static LUN gives the caller something valid to
// refer to.
const XsanLUN& lun(const SnapshotData& s, const char* device) {
    for (const XsanLUN& l : s.luns)
        if (l.devicePath == QString::fromUtf8(device))
            return l;
    ADD_FAILURE() << "no LUN " << device;
    static const XsanLUN none;
    return none;
}

// The volume has to be given as well as the pool, since pool names repeat: Media and Archive both
// have one called Data.
const StoragePool& pool(const SnapshotData& s, const char* volume, const char* name) {
    for (const XsanVolume& v : s.volumes)
        if (v.name == QString::fromUtf8(volume))
            for (const StoragePool& p : v.pools)
                if (p.name == QString::fromUtf8(name))
                    return p;
    ADD_FAILURE() << "no pool " << volume << "/" << name;
    static const StoragePool none;
    return none;
}

// Derives the identifier from the path in the same way as the parser, so pool contents can be
// checked without first looking up the LUN.
QUuid lunID(const char* device) {
    return SystemDiscovery::stableID(QStringLiteral("lun:") + QString::fromUtf8(device));
}

} // namespace

TEST(DemoSan, ScanListsTheEightLunsWithTheirVolumesAndPools) {
    XsanHost host;
    const SnapshotData s = host.refresh();
    ASSERT_EQ(s.luns.size(), 8);
    EXPECT_EQ(s.lunQueryStatus, LUNQueryStatus::ok(8, QStringLiteral("cvlabel -L + cvlabel -c")));

    // Only rdisk6 warns: it carries Archive_D1_old, which is not the label Archive expects, so it
    // is also listed as free. The two unlabelled disks are free but carry no warning.
    const struct {
        const char* device;
        const char* label;
        const char* volume; // nullptr: free
        const char* pool;
        bool warning;
    } expected[] = {
        {"/dev/rdisk2", "Media_MD", "Media", "MetadataAndJournal", false},
        {"/dev/rdisk3", "Media_D1", "Media", "Data", false},
        {"/dev/rdisk4", "Media_D2", "Media", "Data", false},
        {"/dev/rdisk5", "Archive_MD", "Archive", "MetadataAndJournal", false},
        {"/dev/rdisk6", "Archive_D1_old", nullptr, nullptr, true},
        {"/dev/rdisk7", "Spare_01", nullptr, nullptr, false},
        {"/dev/rdisk8", "", nullptr, nullptr, false},
        {"/dev/rdisk9", "", nullptr, nullptr, false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.device);
        const XsanLUN& l = lun(s, e.device);
        EXPECT_EQ(l.label, QString::fromUtf8(e.label));
        EXPECT_EQ(l.isLabeled, *e.label != '\0');
        EXPECT_EQ(l.volumeName, e.volume ? std::optional<QString>(QString::fromUtf8(e.volume)) : std::nullopt);
        EXPECT_EQ(l.poolName, e.pool ? std::optional<QString>(QString::fromUtf8(e.pool)) : std::nullopt);
        EXPECT_EQ(l.hasWarning(), e.warning);
    }
    EXPECT_EQ(pool(s, "Media", "MetadataAndJournal").lunIDs, QList<QUuid>{lunID("/dev/rdisk2")});
    // The comparison includes the order, so D1 must come before D2 in the pool.
    EXPECT_EQ(pool(s, "Media", "Data").lunIDs, (QList<QUuid>{lunID("/dev/rdisk3"), lunID("/dev/rdisk4")}));
    EXPECT_EQ(pool(s, "Media", "Data").capacity, 24000000000000ULL);
    // The pool exists in the configuration although its only disk bears the wrong label, so it is
    // present but empty.
    EXPECT_TRUE(pool(s, "Archive", "Data").lunIDs.isEmpty());
}

TEST(DemoSan, LabellingTheBlankLunsShowsAtTheNextScan) {
    XsanHost host;
    EXPECT_EQ(failureOf(host.backend->labelLUNs({{QStringLiteral("/dev/rdisk8"), QStringLiteral("Proxy_01")},
                                                 {QStringLiteral("/dev/rdisk9"), QStringLiteral("Proxy_02")}})),
              std::nullopt);
    // The labels become visible through this new scan; labelLUNs itself is checked only for having
    // reported no failure.
    const SnapshotData s = host.refresh();
    for (const auto& [device, label] : {std::pair{"/dev/rdisk8", "Proxy_01"}, std::pair{"/dev/rdisk9", "Proxy_02"}}) {
        const XsanLUN& l = lun(s, device);
        EXPECT_TRUE(l.isLabeled) << device;
        EXPECT_EQ(l.label, QString::fromUtf8(label));
        // A label that no volume refers to leaves the disk free.
        EXPECT_FALSE(l.isAssignedToVolume());
        EXPECT_FALSE(l.hasWarning());
    }
    EXPECT_EQ(s.lunQueryStatus, LUNQueryStatus::ok(8, QStringLiteral("cvlabel -L + cvlabel -c")));
}

TEST(DemoSan, ThoroughRelabelToTheExpectedLabelClearsTheWarning) {
    XsanHost host;
    EXPECT_EQ(
        failureOf(host.backend->thoroughlyRelabelLUNs({{QStringLiteral("/dev/rdisk6"), QStringLiteral("Archive_D1")}})),
        std::nullopt);
    const SnapshotData s = host.refresh();
    const XsanLUN& fixed = lun(s, "/dev/rdisk6");
    EXPECT_EQ(fixed.label, QStringLiteral("Archive_D1"));
    EXPECT_FALSE(fixed.hasWarning());
    // Nothing assigned the disk to the volume explicitly. Writing the expected label is enough for
    // the next scan to place it in Archive's Data pool.
    EXPECT_EQ(fixed.volumeName, QStringLiteral("Archive"));
    EXPECT_EQ(fixed.poolName, QStringLiteral("Data"));
    EXPECT_EQ(pool(s, "Archive", "Data").lunIDs, QList<QUuid>{fixed.id});
}

TEST(DemoSan, EveryRefusalLeavesEveryLabelAsItWas) {
    XsanHost host;
    XsanHost notReady(QStringLiteral("demo"), XsanHost::Privileges::notReady);
    const QMap<QString, QString> before = host.diskLabels();
    // The first entry is valid and would change a label if it were written before the second was
    // checked, so this batch shows that validation covers the whole list first.
    const QList<LUNLabelAssignment> goodThenBad{{QStringLiteral("/dev/rdisk6"), QStringLiteral("Archive_D1")},
                                                {QStringLiteral("/dev/rdisk8"), QStringLiteral("8ball")}};
    const QList<LUNLabelAssignment> badDevice{{QStringLiteral("/dev/rdisk8"), QStringLiteral("LUN_A")},
                                              {QStringLiteral("rdisk9"), QStringLiteral("LUN_B")}};
    // The two labels differ only in case, which already counts as a repeat.
    const QList<LUNLabelAssignment> repeated{{QStringLiteral("/dev/rdisk8"), QStringLiteral("LUN_A")},
                                             {QStringLiteral("/dev/rdisk9"), QStringLiteral("lun_a")}};
    for (const auto& batch : {goodThenBad, badDevice, repeated}) {
        EXPECT_TRUE(failureOf(host.backend->labelLUNs(batch)).has_value());
        EXPECT_TRUE(failureOf(host.backend->thoroughlyRelabelLUNs(batch)).has_value());
        // A host without its privileges ready must refuse as well, and further down it refuses
        // even a valid batch.
        EXPECT_TRUE(failureOf(notReady.backend->thoroughlyRelabelLUNs(batch)).has_value());
    }
    EXPECT_TRUE(
        failureOf(notReady.backend->labelLUNs({{QStringLiteral("/dev/rdisk8"), QStringLiteral("LUN_A")}})).has_value());
    // Compared once after all the attempts, so a change made by any one of them would show here.
    EXPECT_EQ(host.diskLabels(), before);
    EXPECT_EQ(notReady.diskLabels(), before);
}
