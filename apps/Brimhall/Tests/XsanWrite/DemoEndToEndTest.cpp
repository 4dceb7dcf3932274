// The write operations end to end in a laid-out root, each result read back the way the application reads it.
#include "Services/FileACLService.h"
#include "Services/SystemDiscovery.h"
#include "XsanWriteSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The result points into the snapshot's own volume list. It is valid only while that snapshot
// lives and is not assigned anew, so callers look the volume up again after each refresh.
const XsanVolume* findVolume(const SnapshotData& snapshot, const QString& name) {
    for (const XsanVolume& v : snapshot.volumes)
        if (v.name == name)
            return &v;
    return nullptr;
}

// Gives "name:use" in the order the volume holds its pools, such as "Meta:metadata", so a
// comparison checks the pool order too.
QStringList poolNames(const XsanVolume& volume) {
    QStringList names;
    for (const StoragePool& p : volume.pools)
        names << p.name + QLatin1Char(':') + p.useFor;
    return names;
}

TEST(DemoEndToEnd, AVolumeFromFreeLUNsIsCreatedStoppedStartedAndStopped) {
    XsanHost host;
    // The volume spec below names its LUNs by label, so these two disks need their labels first.
    // Spare_01 is not labelled here: the demo profile has to bring it.
    EXPECT_EQ(errorOf(host.backend->labelLUNs({{QStringLiteral("/dev/rdisk8"), QStringLiteral("Studio_MD")},
                                               {QStringLiteral("/dev/rdisk9"), QStringLiteral("Studio_J")}})),
              std::nullopt);
    const VolumeCreateSpec spec{QStringLiteral("Studio"),
                                true,
                                false,
                                {{QStringLiteral("Meta"), VolumePoolRole::metadata, {QStringLiteral("Studio_MD")}},
                                 {QStringLiteral("Journal"), VolumePoolRole::journal, {QStringLiteral("Studio_J")}},
                                 {QStringLiteral("Data"), VolumePoolRole::data, {QStringLiteral("Spare_01")}}}};
    EXPECT_EQ(errorOf(host.backend->createVolume(spec)), std::nullopt);
    const QStringList pools{QStringLiteral("Meta:metadata"), QStringLiteral("Journal:journal"),
                            QStringLiteral("Data:data")};

    SnapshotData snapshot = host.refresh();
    const XsanVolume* studio = findVolume(snapshot, QStringLiteral("Studio"));
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(studio->state, VolumeState::online);
    EXPECT_EQ(poolNames(*studio), pools);
    EXPECT_FALSE(studio->caseInsensitive);
    for (const XsanLUN& lun : snapshot.luns)
        if (lun.label == QLatin1String("Spare_01")) {
            EXPECT_EQ(lun.volumeName, QStringLiteral("Studio"));
            EXPECT_EQ(lun.poolName, QStringLiteral("Data"));
        }
    // The LUNs are taken: a second volume cannot use them.
    EXPECT_EQ(errorOf(host.backend->createVolume(VolumeCreateSpec{QStringLiteral("Other"), true, true, spec.pools})),
              QStringLiteral("xsanctl: LUN 'Studio_MD' is already in use by volume 'Studio'"));

    EXPECT_EQ(errorOf(host.backend->stopVolume(QStringLiteral("Studio"))), std::nullopt);
    // Assigning the new snapshot ends the list that studio points into, so studio must not be used
    // from here on.
    snapshot = host.refresh();
    ASSERT_NE(findVolume(snapshot, QStringLiteral("Studio")), nullptr);
    EXPECT_EQ(findVolume(snapshot, QStringLiteral("Studio"))->state, VolumeState::stopped);
    // A stopped volume still has to show its pools, with the same names, uses and order as while
    // it was online.
    EXPECT_EQ(poolNames(*findVolume(snapshot, QStringLiteral("Studio"))), pools);

    EXPECT_EQ(errorOf(host.backend->startVolume(QStringLiteral("Studio"))), std::nullopt);
    snapshot = host.refresh();
    EXPECT_EQ(findVolume(snapshot, QStringLiteral("Studio"))->state, VolumeState::online);
    // The mount list is a second witness beside the snapshot's state: the path has to be there
    // after the start and gone after the stop below.
    EXPECT_TRUE(SystemDiscovery::xsanMountPaths().contains(QStringLiteral("/Volumes/Studio")));

    // This second stop acts on a volume that was stopped and started again, not on one fresh from
    // its creation.
    EXPECT_EQ(errorOf(host.backend->stopVolume(QStringLiteral("Studio"))), std::nullopt);
    EXPECT_FALSE(SystemDiscovery::xsanMountPaths().contains(QStringLiteral("/Volumes/Studio")));
    EXPECT_EQ(findVolume(host.refresh(), QStringLiteral("Studio"))->state, VolumeState::stopped);
}

TEST(DemoEndToEnd, ASanIsCreatedOnAMacWithoutOne) {
    XsanHost host(QStringLiteral("bare"));
    // Shows that the bare profile is not a controller yet; otherwise the same check after
    // createSan would prove nothing.
    EXPECT_NE(host.refresh().deployment.mds, HostDeploymentStatus::MDSStatus::controller);
    const CreateSanMasterSpec spec{QStringLiteral("StudioSAN"),      QStringLiteral("Studio CA"),
                                   QStringLiteral("ops@studio.lan"), QStringLiteral("Directory Admin"),
                                   QStringLiteral("odadmin"),        QStringLiteral("pw")};
    EXPECT_EQ(errorOf(host.backend->createSan(spec)), std::nullopt);
    // The outcome is taken from a new refresh, not from createSan's own answer.
    const HostDeploymentStatus deployment = host.refresh().deployment;
    EXPECT_EQ(deployment.mds, HostDeploymentStatus::MDSStatus::controller);
    EXPECT_EQ(deployment.od, HostDeploymentStatus::ODStatus::master);
    EXPECT_EQ(deployment.listedSanName, QStringLiteral("StudioSAN"));
}

TEST(DemoEndToEnd, ProfileBackupsAndHostNames) {
    XsanHost host;
    const QString folder = host.root.file(QStringLiteral("/Users/Shared/Exports"));
    ASSERT_TRUE(QDir().mkpath(folder));

    QString profile;
    // errorOf hands the task's value out through its second argument. Here that is the path of the
    // written file, and the checks use this path and not one put together by the test.
    EXPECT_EQ(errorOf(host.backend->exportClientProfile(folder), &profile), std::nullopt);
    EXPECT_TRUE(QFileInfo(profile).isFile());
    // A file that merely exists is not enough: it must also parse as a property list.
    EXPECT_TRUE(SystemDiscovery::readPropertyListFile(profile).has_value());

    QString zip;
    EXPECT_EQ(errorOf(host.backend->backupSANConfig(folder + QStringLiteral("/DemoSAN_20250602.zip")), &zip),
              std::nullopt);
    EXPECT_TRUE(zipEntryNames(zip).contains(QStringLiteral("Xsan/Archive.cfgp")));
    // The mask keeps the two read bits for group and others: mode 0600 leaves 0 and passes, while
    // 0644 leaves both bits and fails.
    EXPECT_EQ(QFileInfo(zip).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    QString image;
    EXPECT_EQ(
        errorOf(host.backend->backupODConfig(folder + QStringLiteral("/od_20250602"), QStringLiteral("pw")), &image),
        std::nullopt);
    // The requested name has no extension, so the check relies on the path that came back.
    EXPECT_TRUE(QFileInfo(image).isFile());

    EXPECT_EQ(errorOf(host.backend->setHostName(QStringLiteral("mdc7.studio.lan"))), std::nullopt);
    EXPECT_EQ(SystemDiscovery::scutilHostName(), QStringLiteral("mdc7.studio.lan"));
    const QJsonObject names = stateObject(host.root, QStringLiteral("hostnames.json"));
    EXPECT_EQ(names.value(QStringLiteral("ComputerName")).toString(), QStringLiteral("mdc7.studio.lan"));
    // A local host name is a single label without dots, so "mdc7.studio.lan" is cut at its first
    // dot to "mdc7", while ComputerName keeps the full name.
    EXPECT_EQ(names.value(QStringLiteral("LocalHostName")).toString(), QStringLiteral("mdc7"));
}

} // namespace
