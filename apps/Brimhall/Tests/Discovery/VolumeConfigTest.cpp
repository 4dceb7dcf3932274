// Volume configuration files: the value coercers, the file grammar, and applying pools and LUN membership.
#include "SimRoot.h"
#include "TestLUN.h"

#include "Services/SystemDiscovery.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <plist/plist.h>

using namespace SystemDiscovery;

namespace {

// Settings of an element sit one level down, under "_properties". Disk types, stripe groups and
// disks all share that shape, so one helper builds each of them.
QVariantMap props(const QVariantMap& p) {
    return {{QStringLiteral("_properties"), p}};
}

// A default QVariant is invalid, and then the key is left out altogether. disk(QVariant())
// therefore builds a disk with no label at all, which is a different input from disk(" "), whose
// label is present but blank.
QVariantMap disk(const QVariant& label, const QVariant& type = {}) {
    QVariantMap p;
    if (label.isValid())
        p.insert(QStringLiteral("diskLabel"), label);
    if (type.isValid())
        p.insert(QStringLiteral("diskType"), type);
    return props(p);
}

// The disk list sits beside "_properties", not inside it.
QVariantMap group(const QVariantMap& p, const QVariantList& disks) {
    QVariantMap g = props(p);
    g.insert(QStringLiteral("disks"), disks);
    return g;
}

// The result is a QVariant rather than a map because parseVolumeConfig accepts any kind of root;
// the grammar tests also hand it a bare list.
QVariant config(const QVariantMap& config) {
    return QVariantMap{{QStringLiteral("config"), config}};
}

// The id comes from the device path and not from the label, so two LUNs with the same label can
// still be told apart when a pool's lunIDs are compared.
XsanLUN lun(const QString& device, const QString& label, quint64 size, bool labeled = true) {
    XsanLUN l = testLUN(stableID(QStringLiteral("lun:") + device), device, label);
    l.size = size;
    l.isLabeled = labeled;
    return l;
}

// The block size of 65536 differs both from the parser's default of 4096 and from the 16384 used
// by the membership test, so a value taken from a configuration is visible as a change.
XsanVolume volume(const QString& name) {
    XsanVolume v;
    v.id = stableID(QStringLiteral("volume:") + name);
    v.name = name;
    v.blockSize = 65536;
    return v;
}

// Succeeds only when the file opens and write() takes every byte. The QFile closes as the function
// returns, so a caller can read the file back at once.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Fractions are cut toward zero, so 16384.5 gives 16384 and -3.9 gives -3, not -4. Text must be a
// whole number with an optional sign: a leading space or a unit suffix refuses it. Twenty nines
// exceed the qint64 maximum of 9223372036854775807, and 1e300 is refused because converting a
// double that far out of range is undefined in C++. Booleans are refused too, although QVariant
// itself would turn true into 1.
TEST(ConfigCoercers, IntValue) {
    const struct {
        QVariant in;
        std::optional<qint64> out;
    } cases[] = {
        {QVariant(), std::nullopt},
        {QVariant(qint64(16384)), 16384},
        {QVariant(16384.5), 16384},
        {QVariant(-3.9), -3},
        {QVariant(QStringLiteral("16384")), 16384},
        {QVariant(QStringLiteral("+42")), 42},
        {QVariant(QStringLiteral("-42")), -42},
        {QVariant(QStringLiteral(" 16384")), std::nullopt},
        {QVariant(QStringLiteral("16k")), std::nullopt},
        {QVariant(QStringLiteral("99999999999999999999")), std::nullopt},
        {QVariant(QString()), std::nullopt},
        {QVariant(true), std::nullopt},
        {QVariant(1e300), std::nullopt},
    };
    // Printing the input in the failure message shows which row of the table went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(intValue(c.in), c.out) << qPrintable(c.in.toString());
}

// The sign is judged before the fraction is cut: -0.5 gives nothing, although truncation alone
// would make it 0. The upper limit is exact, since 18446744073709551615 is the largest quint64 and
// the same text ending in 6 is refused rather than wrapped to 0.
TEST(ConfigCoercers, UintValue) {
    const struct {
        QVariant in;
        std::optional<quint64> out;
    } cases[] = {
        {QVariant(), std::nullopt},
        {QVariant(qint64(1000)), 1000},
        {QVariant(qint64(-1)), std::nullopt},
        {QVariant(quint64(18446744073709551615ULL)), 18446744073709551615ULL},
        {QVariant(2.7), 2},
        {QVariant(-0.5), std::nullopt},
        {QVariant(QStringLiteral("18446744073709551615")), 18446744073709551615ULL},
        {QVariant(QStringLiteral("18446744073709551616")), std::nullopt},
        {QVariant(QStringLiteral("+7")), 7},
        {QVariant(QStringLiteral("-7")), std::nullopt},
        {QVariant(QStringLiteral("7 ")), std::nullopt},
        {QVariant(false), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uintValue(c.in), c.out) << qPrintable(c.in.toString());
}

// Unlike the number coercers, this one trims its text and ignores case, so " YES\n" is true.
// Numbers count as true when they are not zero. Text outside the known words, such as "off", gives
// nothing rather than false, which lets the caller keep its own default.
TEST(ConfigCoercers, BoolString) {
    const struct {
        QVariant in;
        std::optional<bool> out;
    } cases[] = {
        {QVariant(), std::nullopt},
        {QVariant(true), true},
        {QVariant(false), false},
        {QVariant(qint64(0)), false},
        {QVariant(qint64(2)), true},
        {QVariant(0.0), false},
        {QVariant(QStringLiteral(" YES\n")), true},
        {QVariant(QStringLiteral("y")), true},
        {QVariant(QStringLiteral("1")), true},
        {QVariant(QStringLiteral("No")), false},
        {QVariant(QStringLiteral("n")), false},
        {QVariant(QStringLiteral("FALSE")), false},
        {QVariant(QStringLiteral("off")), std::nullopt},
        {QVariant(QVariantList()), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boolString(c.in), c.out) << qPrintable(c.in.toString());
}

// Runs real property list text through the reader and then the coercers. A reader that took
// integers as unsigned would deliver -5 as 18446744073709551611; intValue would then refuse it and
// uintValue would accept it, the reverse of what is expected here.
TEST(ConfigCoercers, PropertyListNumbersKeepTheirSign) {
    const auto plist = readPropertyList("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>-5</integer>"
                                        "<integer>9223372036854775807</integer><real>2.5</real><string>7</string>"
                                        "<true/></array></plist>");
    // Fatal, because the next statement dereferences the optional.
    ASSERT_TRUE(plist);
    const QVariantList values = plist->toList();
    // Also fatal: the checks below index up to values[4].
    ASSERT_EQ(values.size(), 5);
    EXPECT_EQ(intValue(values[0]), -5);
    EXPECT_EQ(uintValue(values[0]), std::nullopt);
    EXPECT_EQ(intValue(values[1]), 9223372036854775807LL);
    EXPECT_EQ(intValue(values[2]), 2);
    EXPECT_EQ(uintValue(values[3]), 7u);
    EXPECT_EQ(boolString(values[4]), true);
    // Plain text and empty input both give an empty result, so a caller can tell "not a property
    // list" from a list without entries.
    EXPECT_FALSE(readPropertyList("node1 client\n"));
    EXPECT_FALSE(readPropertyList(QByteArray()));
}

TEST(VolumeConfigGrammar, NameBlockSizeAndFlags) {
    // No "name": the file's name without its extension.
    auto parsed = parseVolumeConfig(config({}), QStringLiteral("Media.cfgp"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, QStringLiteral("Media"));
    EXPECT_EQ(parsed->blockSize, 4096);
    // With no "globals" dictionary the three flags take their defaults, and these are on. A flag
    // is switched off only by a value that the parser recognises as false.
    EXPECT_TRUE(parsed->aclsEnabled && parsed->caseInsensitive && parsed->spotlightEnabled) << "no globals: all on";
    EXPECT_TRUE(parsed->pools.isEmpty());

    // A name of spaces gives no configuration even though the file name would do.
    EXPECT_FALSE(parseVolumeConfig(
        config({{QStringLiteral("_properties"), QVariantMap{{QStringLiteral("name"), QStringLiteral("   ")}}}}),
        QStringLiteral("Media.cfgp")));
    // A root without "config", and a root that is not a dictionary, both give no configuration.
    // The file name alone is not enough to make one.
    EXPECT_FALSE(
        parseVolumeConfig(QVariantMap{{QStringLiteral("other"), QVariantMap()}}, QStringLiteral("Media.cfgp")));
    EXPECT_FALSE(parseVolumeConfig(QVariantList{}, QStringLiteral("Media.cfgp")));

    // The block size goes through the same rules as intValue. " 16384" is refused for its leading
    // space, so the default of 4096 stands, while 16384.5 is cut to 16384.
    const struct {
        QVariant blockSize;
        qint64 expected;
    } blockSizes[] = {{QStringLiteral("16384"), 16384}, {QStringLiteral(" 16384"), 4096}, {16384.5, 16384}};
    for (const auto& b : blockSizes) {
        // The file is called x.cfgp so that a fallback to the file name would show up as "x"
        // instead of the trimmed "Vol".
        parsed = parseVolumeConfig(
            config({{QStringLiteral("_properties"), QVariantMap{{QStringLiteral("name"), QStringLiteral(" Vol ")},
                                                                {QStringLiteral("fsBlockSize"), b.blockSize}}}}),
            QStringLiteral("x.cfgp"));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->name, QStringLiteral("Vol"));
        EXPECT_EQ(parsed->blockSize, b.expected) << qPrintable(b.blockSize.toString());
    }

    // Each flag takes a different route: "No" is recognised text, "off" is not, and 0 is a number.
    // All three default to on, so only the first and the last can end up false.
    parsed = parseVolumeConfig(
        config({{QStringLiteral("globals"), QVariantMap{{QStringLiteral("enforceAcls"), QStringLiteral("No")},
                                                        {QStringLiteral("caseInsensitive"), QStringLiteral("off")},
                                                        {QStringLiteral("enableSpotlight"), qint64(0)}}}}),
        QStringLiteral("V.cfgp"));
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->aclsEnabled);
    EXPECT_TRUE(parsed->caseInsensitive) << "unrecognised text keeps the default";
    EXPECT_FALSE(parsed->spotlightEnabled);
}

// A disk's size is the sectors of its type times the sector size, looked up by typeName. A missing
// sector size counts as 512, and a sector size of 0 leaves the sector count as it is. Types that
// give no usable size must not cost the disk its label.
TEST(VolumeConfigGrammar, DiskTypesAndStripeGroups) {
    // One entry for each way a size can go wrong. In "Huge", 18446744073709551615 sectors of 4096
    // bytes do not fit in 64 bits. The last entry has no typeName, so no disk can refer to it.
    const QVariantList types{
        props(
            {{QStringLiteral("typeName"), QStringLiteral("NoSectorSize")}, {QStringLiteral("sectors"), qint64(1000)}}),
        props({{QStringLiteral("typeName"), QStringLiteral("ZeroSectorSize")},
               {QStringLiteral("sectors"), qint64(1000)},
               {QStringLiteral("sectorSize"), qint64(0)}}),
        props({{QStringLiteral("typeName"), QStringLiteral("NoSectors")}, {QStringLiteral("sectors"), qint64(0)}}),
        props({{QStringLiteral("typeName"), QStringLiteral("Negative")}, {QStringLiteral("sectors"), qint64(-5)}}),
        props({{QStringLiteral("typeName"), QStringLiteral("Huge")},
               {QStringLiteral("sectors"), QStringLiteral("18446744073709551615")},
               {QStringLiteral("sectorSize"), qint64(4096)}}),
        props({{QStringLiteral("sectors"), qint64(10)}}),
    };
    // The first group points one disk at each named type and adds a disk with an unknown type, one
    // without a label and one with a blank label. The other two groups lack usable settings and
    // disks.
    const QVariantList groups{
        group({{QStringLiteral("name"), QStringLiteral("MD")},
               {QStringLiteral("metadata"), true},
               {QStringLiteral("journal"), QStringLiteral("yes")},
               {QStringLiteral("stripeBreadth"), QStringLiteral("16")}},
              {disk(QStringLiteral("  LUN1 "), QStringLiteral("NoSectorSize")), disk(QVariant()),
               disk(QStringLiteral("LUN2"), QStringLiteral("Unknown")),
               disk(QStringLiteral("LUN3"), QStringLiteral("ZeroSectorSize")),
               disk(QStringLiteral("LUN4"), QStringLiteral("NoSectors")),
               disk(QStringLiteral("LUN5"), QStringLiteral("Negative")),
               disk(QStringLiteral("LUN6"), QStringLiteral("Huge")), disk(QStringLiteral(" "))}),
        QVariantMap{}, // no "_properties": a pool named "Pool"
        QVariantMap{{QStringLiteral("disks"), QVariantList{QStringLiteral("not a dictionary")}}},
    };
    const auto parsed = parseVolumeConfig(
        config({{QStringLiteral("diskTypes"), QVariantMap{{QStringLiteral("_elements"), types}}},
                {QStringLiteral("stripeGroups"), QVariantMap{{QStringLiteral("_elements"), groups}}}}),
        QStringLiteral("Vol.cfgp"));
    ASSERT_TRUE(parsed);
    // Groups without settings still count as pools, so all three arrive, in file order.
    ASSERT_EQ(parsed->pools.size(), 3);
    const ParsedStripeGroup& md = parsed->pools[0];
    EXPECT_EQ(md.name, QStringLiteral("MD"));
    // "metadata" is a real boolean and "journal" the text "yes"; both are accepted. "userdata" is
    // not given and so stays false.
    EXPECT_TRUE(md.metadata && md.journal && !md.userdata);
    EXPECT_EQ(md.stripeBreadth, 16);
    // Labels are trimmed and keep their order. The disks with a missing or blank label are
    // dropped, while LUN2, whose type is unknown, stays in the list.
    EXPECT_EQ(md.diskLabels, (QStringList{QStringLiteral("LUN1"), QStringLiteral("LUN2"), QStringLiteral("LUN3"),
                                          QStringLiteral("LUN4"), QStringLiteral("LUN5"), QStringLiteral("LUN6")}));
    // Only two types give a size: LUN1 has 1000 × 512 = 512000 and LUN3 has 1000. The other labels
    // are absent from the hash rather than stored as 0, and the overflowing product for LUN6 is
    // dropped, not wrapped.
    const QHash<QString, quint64> sizes{{QStringLiteral("LUN1"), 512000}, {QStringLiteral("LUN3"), 1000}};
    EXPECT_EQ(md.diskSizes, sizes);

    // What a group becomes when it states nothing: the name "Pool", a stripe breadth of 1048576,
    // no flags and no disks.
    ParsedStripeGroup bare;
    bare.name = QStringLiteral("Pool");
    bare.stripeBreadth = 1048576;
    EXPECT_EQ(parsed->pools[1], bare);
    EXPECT_EQ(parsed->pools[2], bare) << "a disk list holding a non-dictionary counts as missing";
}

TEST(VolumeConfigFiles, XmlAndBinaryPropertyListsAndTheFolderRules) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>config</key><dict>"
        "<key>_properties</key><dict><key>name</key><string>beta</string><key>fsBlockSize</key><integer>8192</integer>"
        "</dict></dict></dict></plist>\n";
    // The extension is matched without regard to case, so this file is loaded. The next one has
    // the same content but ends in .cfg, and would show up as a third configuration if the folder
    // scan let it in.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("VOL1.CFGP")), xml));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("vol1.cfg")), xml));
    // Cut off in the middle of a tag. The loader has to pass over it and still return the others.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("broken.cfgp")), "<plist><dict><key>config"));

    // The same kind of file in the binary encoding.
    plist_t root = plist_new_dict();
    plist_t cfg = plist_new_dict();
    plist_t properties = plist_new_dict();
    // plist_dict_set_item hands the new node over to the dictionary, so none of the nodes added
    // here is freed on its own; freeing the root releases the whole tree.
    plist_dict_set_item(properties, "name", plist_new_string("Alpha"));
    plist_dict_set_item(properties, "fsBlockSize", plist_new_uint(65536));
    plist_dict_set_item(cfg, "_properties", properties);
    plist_t globals = plist_new_dict();
    plist_dict_set_item(globals, "enforceAcls", plist_new_bool(0));
    plist_dict_set_item(cfg, "globals", globals);
    plist_dict_set_item(root, "config", cfg);
    char* bin = nullptr;
    uint32_t length = 0;
    // The library allocates the output buffer and leaves it to the caller. It does not depend on
    // the tree, which can therefore be freed before the buffer is read.
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    ASSERT_TRUE(bin);
    // This constructor copies the bytes, so the library's buffer can be freed straight afterwards.
    const QByteArray binary(bin, int(length));
    free(bin);
    // The signature of the binary format, which proves that the loader is not simply being given
    // XML a second time.
    ASSERT_TRUE(binary.startsWith("bplist00"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("a.cfgp")), binary));

    const QList<ParsedVolumeConfig> configs = loadVolumeConfigs(dir.path());
    // Four files were written and two count: the .cfg file and the broken one are left out.
    ASSERT_EQ(configs.size(), 2);
    EXPECT_EQ(configs[0].name, QStringLiteral("Alpha")) << "sorted by name without regard to case";
    EXPECT_EQ(configs[0].blockSize, 65536);
    EXPECT_FALSE(configs[0].aclsEnabled);
    EXPECT_EQ(configs[1].name, QStringLiteral("beta"));
    EXPECT_EQ(configs[1].blockSize, 8192);
    // A folder that does not exist reads as one without configurations, not as an error.
    EXPECT_TRUE(loadVolumeConfigs(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

// Four pools cover the choice of use, the two sources of capacity and repeated or missing labels.
// LUNs are matched to pools by label, and the result is written both to the volume's pools and to
// the LUNs themselves.
TEST(VolumeMembership, PoolsCapacitiesAndAssignments) {
    ParsedStripeGroup md;
    md.name = QStringLiteral("MetadataAndJournal");
    // With both flags set the pool counts as "metadata"; "journal" is reported only for a pool
    // that has the journal flag alone.
    md.metadata = md.journal = true;
    md.stripeBreadth = 16;
    md.diskLabels = {QStringLiteral("L1")};
    md.diskSizes = {{QStringLiteral("L1"), 100}};
    ParsedStripeGroup data;
    data.name = QStringLiteral("Data");
    data.userdata = true;
    data.stripeBreadth = 64;
    // L2 is listed twice and no LUN carries the label "Gone". The sizes given below, 7 and 1000,
    // must stay unused because LUNs with a real size are found.
    data.diskLabels = {QStringLiteral("L2"), QStringLiteral("L2"), QStringLiteral("Gone")};
    data.diskSizes = {{QStringLiteral("L2"), 7}, {QStringLiteral("Gone"), 1000}};
    ParsedStripeGroup journal;
    journal.name = QStringLiteral("J");
    journal.journal = true;
    ParsedStripeGroup storage;
    storage.name = QStringLiteral("S");
    ParsedVolumeConfig media;
    media.name = QStringLiteral("Media");
    media.blockSize = 16384;
    media.caseInsensitive = false;
    media.pools = {md, data, journal, storage};
    // Lists L1 as well, but its volume is not among the known ones, so it must not take that LUN
    // away from Media.
    ParsedVolumeConfig unknown;
    unknown.name = QStringLiteral("NotHere");
    unknown.pools = {md};

    QList<XsanVolume> volumes{volume(QStringLiteral("Media"))};
    QList<XsanLUN> luns{lun(QStringLiteral("/dev/disk2"), QStringLiteral("L1"), 0, false), // not labelled: not indexed
                        lun(QStringLiteral("/dev/disk3"), QStringLiteral("L1"), 0),
                        lun(QStringLiteral("/dev/disk4"), QStringLiteral("L2"), 50),
                        lun(QStringLiteral("/dev/disk5"), QStringLiteral("L2"), 60),
                        lun(QStringLiteral("/dev/disk6"), QStringLiteral("Other"), 9)};
    // An assignment made beforehand, to show that applying configurations does not clear LUNs they
    // do not mention.
    luns[4].volumeName = QStringLiteral("Earlier");
    luns[4].poolName = QStringLiteral("Pool");
    applyVolumeConfigMembership(volumes, luns, {media, unknown});

    const XsanVolume& v = volumes[0];
    EXPECT_EQ(v.blockSize, 16384);
    EXPECT_FALSE(v.caseInsensitive);
    ASSERT_EQ(v.pools.size(), 4);
    EXPECT_EQ(v.pools[0].id, stableID(QStringLiteral("pool:Media:MetadataAndJournal")));
    EXPECT_EQ(v.pools[0].useFor, QStringLiteral("metadata"));
    // luns[0] comes first and also carries L1, but it is unlabelled, so the match falls on
    // luns[1].
    EXPECT_EQ(v.pools[0].lunIDs, QList<QUuid>{luns[1].id});
    EXPECT_EQ(v.pools[0].capacity, 100u) << "found LUNs of size 0: the configuration's sizes";
    EXPECT_EQ(v.pools[1].useFor, QStringLiteral("data"));
    EXPECT_EQ(v.pools[1].lunIDs, (QList<QUuid>{luns[2].id, luns[2].id})) << "the first LUN of a label, per occurrence";
    // 50 + 50: the first LUN labelled L2 counts once for each time the label is listed. "Gone"
    // adds nothing, since its configured 1000 is not mixed with the sizes of found LUNs.
    EXPECT_EQ(v.pools[1].capacity, 100u);
    EXPECT_EQ(v.pools[2].useFor, QStringLiteral("journal"));
    EXPECT_EQ(v.pools[3].useFor, QStringLiteral("storage"));
    EXPECT_EQ(v.pools[3].capacity, 0u);

    EXPECT_FALSE(luns[0].volumeName) << "an unlabelled LUN is left alone";
    EXPECT_EQ(luns[1].volumeName, QStringLiteral("Media"));
    EXPECT_EQ(luns[1].poolName, QStringLiteral("MetadataAndJournal"));
    // luns[3] is the second LUN labelled L2. It is not among the pool's lunIDs, yet it is assigned
    // like the first.
    EXPECT_EQ(luns[3].poolName, QStringLiteral("Data")) << "every LUN with the label gets the assignment";
    EXPECT_EQ(luns[4].volumeName, QStringLiteral("Earlier")) << "labels no configuration lists keep their assignment";
}

TEST(VolumeMembership, NoConfigurationChangesNothing) {
    QList<XsanVolume> volumes{volume(QStringLiteral("Media"))};
    // The pool is there so that clearing or rebuilding the list would be noticed.
    volumes[0].pools << StoragePool{};
    QList<XsanLUN> luns{lun(QStringLiteral("/dev/disk3"), QStringLiteral("L1"), 5)};
    // The pair holds its own copies. Qt's lists are shared until written to, so a change made
    // through the references below would detach and leave this snapshot as it was.
    const auto before = std::pair{volumes, luns};
    applyVolumeConfigMembership(volumes, luns, {});
    EXPECT_EQ(volumes, before.first);
    EXPECT_EQ(luns, before.second);
}

TEST(VolumeMembership, ConfiguredVolumesAreAddedStoppedFromXsanFolder) {
    // The simulated root has to exist before the calls below, which are given no folder and find
    // the configuration files through it.
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    const QList<XsanVolume> volumes = ensureVolumesFromConfigs({volume(QStringLiteral("Media"))});
    ASSERT_EQ(volumes.size(), 2) << "Media is there already; Archive is added";
    const XsanVolume& archive = volumes[1];
    EXPECT_EQ(archive.id, stableID(QStringLiteral("volume:Archive")));
    EXPECT_EQ(archive.state, VolumeState::stopped);
    EXPECT_EQ(archive.ownerMDC, QStringLiteral("mdc1.demo.lan"));
    EXPECT_EQ(archive.blockSize, 4096);
    EXPECT_FALSE(archive.caseInsensitive);
    EXPECT_FALSE(archive.spotlightEnabled);
    // This step only adds the volume; its pools are filled in later by
    // applyVolumeConfigMembership.
    EXPECT_TRUE(archive.pools.isEmpty());

    // With the LUNs a scan would find, the pools refer to them and the capacity is theirs.
    QList<XsanVolume> all = volumes;
    QList<XsanLUN> luns{lun(QStringLiteral("/dev/disk10"), QStringLiteral("Archive_MD"), 2000),
                        lun(QStringLiteral("/dev/disk11"), QStringLiteral("Archive_D1_old"), 3000)};
    // Called without a list of configurations, it loads them itself, which is how Archive gets its
    // pools here.
    applyVolumeConfigMembership(all, luns);
    EXPECT_EQ(all[1].pools[0].lunIDs, QList<QUuid>{luns[0].id});
    EXPECT_EQ(all[1].pools[0].capacity, 2000u);
    EXPECT_TRUE(all[1].pools[1].lunIDs.isEmpty()) << "Archive_D1 is expected, Archive_D1_old is labelled";
    // No LUN was found for this pool, so its capacity is the size stated in the configuration.
    EXPECT_EQ(all[1].pools[1].capacity, 16000000000000u);
    EXPECT_EQ(luns[0].volumeName, QStringLiteral("Archive"));
    EXPECT_FALSE(luns[1].volumeName);
}
