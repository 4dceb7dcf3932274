// Stable identifiers, the mount table and mounted volumes.
#include "SimRoot.h"

#include "Services/SystemDiscovery.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace SystemDiscovery;

// Pins exact results, so a change of algorithm fails even if it is consistent with itself. The
// expected id for "abc" is the first 16 bytes of its SHA-256 digest with the UUID version and
// variant bits set: the digest starts ba7816bf 8f01cfea 414140de 5dae2223, where cfea becomes 4fea
// and 4141 becomes 8141.
TEST(StableID, KnownVectors) {
    const struct {
        const char* key;
        const char* id;
    } cases[] = {
        {"", "e3b0c442-98fc-4c14-9afb-f4c8996fb924"},
        {"abc", "ba7816bf-8f01-4fea-8141-40de5dae2223"},
        {"volume:abc", "d6bca938-5a48-4b33-8aa5-f6455ba3412a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stableID(QString::fromUtf8(c.key)).toString(QUuid::WithoutBraces), QLatin1String(c.id)) << c.key;
}

TEST(StableID, CarriesVersionAndVariantAndIsCaseSensitive) {
    for (const QString& key :
         {QStringLiteral("volume:Data"), QStringLiteral("volume:data"), QStringLiteral("lun:/dev/disk4"),
          QStringLiteral("file:/Volumes/Media/项目"), QStringLiteral("computer:local")}) {
        // Without braces the groups have 8, 4, 4, 4 and 12 digits. Index 14 (8 + 1 + 4 + 1) is
        // therefore the version digit and index 19 the first digit of the fourth group, whose top
        // bits 10 allow just 8, 9, a or b.
        const QString text = stableID(key).toString(QUuid::WithoutBraces);
        EXPECT_EQ(text[14], QLatin1Char('4')) << qPrintable(key);
        EXPECT_TRUE(QStringLiteral("89ab").contains(text[19])) << qPrintable(key);
        EXPECT_EQ(stableID(key), stableID(key));
    }
    EXPECT_NE(stableID(QStringLiteral("volume:Data")), stableID(QStringLiteral("volume:data")));
}

// The type decides, not the name: it is the first word in the last parentheses, so "/Volumes/x
// (acfs) y (hfs, local)" is rejected as hfs. The XSAN row shows that letter case does not matter.
TEST(MountTable, KeepsLinesByFileSystemType) {
    const struct {
        const char* line;
        const char* mountPoint; // nullptr: not an Xsan line
    } cases[] = {
        {"/dev/disk5s1 on /Volumes/SanVol (acfs, local, journaled)", "/Volumes/SanVol"},
        {"/dev/disk6s1 on /Volumes/Old (XSAN, local)", "/Volumes/Old"},
        {"/dev/disk7 on /Volumes/Legacy (cvfs, local, nodev)", "/Volumes/Legacy"},
        {"/dev/disk3s1 on /System/Volumes/Data (apfs, local, journaled)", nullptr},
        {"map auto_home on /System/Volumes/Data/home (autofs, automounted, nobrowse)", nullptr},
        // A disk image whose name mentions Xsan is not an Xsan volume.
        {"/dev/disk9s1 on /Volumes/Xsan Tools (hfs, local, nodev, nosuid, read-only, mounted by admin)", nullptr},
        {"/dev/disk9s2 on /Volumes/acfs-backup (apfs, local)", nullptr},
        {"/dev/disk9s3 on /Volumes/x (acfs) y (hfs, local)", nullptr},
        // The other platforms' form names the type after " type ".
        {"cvfs0 on /mnt/san type cvfs", "/mnt/san"},
        // The type without " on ": nothing to mount.
        {"/dev/disk5s1 at /Volumes/SanVol (acfs, local)", nullptr},
        // The mount point is read whole, spaces included.
        {"/dev/disk5s1 on /Volumes/My SAN (acfs, local)", "/Volumes/My SAN"},
        {"/dev/disk5s2 on /Volumes/Media Archive (acfs, local, journaled)", "/Volumes/Media Archive"},
        {"/dev/disk5s3 on /Volumes/Macintosh HD - Data (acfs, local)", "/Volumes/Macintosh HD - Data"},
        {"cvfs1 on /mnt/media archive type cvfs", "/mnt/media archive"},
    };
    // Each line is parsed alone, so a failure points to one row. Rows with nullptr must give an
    // empty list, not a list holding an empty path.
    for (const auto& c : cases) {
        const QStringList paths = parseXsanMountPaths(QString::fromUtf8(c.line) + QLatin1Char('\n'));
        if (c.mountPoint)
            EXPECT_EQ(paths, QStringList{QString::fromUtf8(c.mountPoint)}) << c.line;
        else
            EXPECT_TRUE(paths.isEmpty()) << c.line;
    }
}

// The text mixes CR LF, an empty line, U+2028 and U+0085. The empty line adds no entry, and
// /Volumes/A appears twice in the result because the parser keeps table order and does not merge
// equal mount points.
TEST(MountTable, SplitsAtEveryLineBreakAndKeepsDuplicates) {
    const QString text = QStringLiteral("/dev/a on /Volumes/A (acfs, local)\r\n\r\n/dev/b on /Volumes/B (acfs)\u2028"
                                        "/dev/c on /Volumes/A (acfs)\u0085");
    EXPECT_EQ(parseXsanMountPaths(text),
              (QStringList{QStringLiteral("/Volumes/A"), QStringLiteral("/Volumes/B"), QStringLiteral("/Volumes/A")}));
}

TEST(MountedVolumes, NamesAndSystemVolumesFromTheMountTable) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    // Gives the mount tool a fixed output with exit code 0, so the test controls the table while
    // the rest of the demo root stays in place. Of its six lines, two carry system names and four
    // remain.
    root.addFault(
        {{QStringLiteral("tool"), QStringLiteral("mount")},
         {QStringLiteral("stdout"), QStringLiteral("/dev/disk5s1 on /Volumes/Media (acfs, local, journaled)\n"
                                                   "/dev/disk6s1 on /Volumes/Macintosh HD - Data (acfs, local)\n"
                                                   "/dev/disk6s2 on /Volumes/Data (acfs, local)\n"
                                                   "/dev/disk6s3 on /Volumes/data (acfs, local)\n"
                                                   "/dev/disk8s1 on /Other/Media (acfs, local)\n"
                                                   "/dev/disk9s1 on /Volumes/Media Archive (acfs, local)\n")},
         {QStringLiteral("exit"), 0}});
    const QList<XsanVolume> volumes = discoverMountedXsanVolumes();
    // Mount points are read whole: "Macintosh HD - Data" and "Data" are system names, "Media Archive" is a volume.
    QStringList names;
    for (const XsanVolume& v : volumes)
        names << v.name;
    // The name is the last part of the mount point, so /Other/Media is a second Media. Lower-case
    // data stays because system names are matched with their case.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Media"), QStringLiteral("data"), QStringLiteral("Media"),
                                  QStringLiteral("Media Archive")}));
    // The checks by index below follow the order above: 0 is /Volumes/Media, 1 is /Volumes/data, 2
    // is /Other/Media and the last is Media Archive.
    const XsanVolume& media = volumes.first();
    EXPECT_EQ(media.id, stableID(QStringLiteral("volume:Media")));
    EXPECT_EQ(volumes[2].id, media.id) << "two mount points with one name keep one identifier";
    EXPECT_EQ(media.state, VolumeState::online);
    EXPECT_EQ(media.volumeType, QStringLiteral("Xsan"));
    EXPECT_EQ(media.ownerMDC, QStringLiteral("mdc1.demo.lan"));
    EXPECT_EQ(media.blockSize, 65536);
    EXPECT_TRUE(media.spotlightEnabled && media.aclsEnabled && media.caseInsensitive);
    EXPECT_TRUE(media.pools.isEmpty());
    EXPECT_GT(media.capacity, 0u) << "/Volumes/Media is a real folder of the root";
    // Used and free must add up to the capacity exactly, so the three values have to come from
    // consistent figures.
    EXPECT_EQ(media.capacity, media.used + media.free);
    EXPECT_EQ(volumes[1].capacity, 0u) << "a mount point that does not exist has no sizes";
    EXPECT_EQ(volumes.last().capacity, 0u) << "not the sizes of /Volumes/Media";
    // Six mount lines but four reads: the two system volumes are dropped without a host name probe
    // of their own.
    EXPECT_EQ(root.journalFor(QStringLiteral("/scutil")).size(), 4) << "the host name is read once per volume";
}

// The single mount run proves that discovery did look at the table. With no matching line it then
// stops before asking for the host name, which saves a process start.
TEST(MountedVolumes, NoXsanLineRunsNoHostNameProbe) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    ASSERT_TRUE(root.ok());
    EXPECT_TRUE(discoverMountedXsanVolumes().isEmpty());
    EXPECT_TRUE(root.journalFor(QStringLiteral("/scutil")).isEmpty());
    EXPECT_EQ(root.journalFor(QStringLiteral("/sbin/mount")).size(), 1);
}

// The size check makes adding or removing a name a deliberate change. Lookup is case-sensitive, so
// a user volume that differs only in case is not hidden.
TEST(MountedVolumes, SystemVolumeNamesAreExact) {
    EXPECT_EQ(systemVolumeNames().size(), 7);
    EXPECT_TRUE(systemVolumeNames().contains(QStringLiteral("Macintosh HD - Data")));
    EXPECT_FALSE(systemVolumeNames().contains(QStringLiteral("macintosh hd")));
}

// A path that cannot be measured gives the default value, with no error to handle. Callers
// therefore cannot tell a missing mount point from a size of zero by this result alone.
TEST(VolumeCapacity, MissingPathGivesZeros) {
    EXPECT_EQ(volumeCapacity(QStringLiteral("/no/such/path/anywhere")), VolumeCapacity{});
}
