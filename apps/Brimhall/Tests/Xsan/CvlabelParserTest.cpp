/*
 * Checks how cvlabel's output, whether device lines, listings, JSON or templates, becomes XsanLUN
 * values, by feeding literal text to the parser and comparing the resulting fields. The small
 * readers for labels, sizes, inquiries and device twins are tested on their own as well as through
 * the functions that read whole texts. Two rules run through the later tests. A line of unknown
 * shape voids the whole listing or template and comes back as the diagnostic, and a note or label
 * found for /dev/diskN also reaches /dev/rdiskN, or the other way round.
 */
#include "Services/CvlabelParser.h"
#include "ChineseText.h"
#include "Services/SystemDiscovery.h"

#include <gtest/gtest.h>

using namespace CvlabelParser;

namespace {

// The placeholder expected in vendor and product when a source gives no inquiry. It is compared as
// text, so an ordinary hyphen would not match.
const QString dash = QStringLiteral("\u2014");

// Builds the note a label mismatch must produce. Both arguments have the same type, so the order
// matters: the configured label comes first, the one on the disk second.
QString mismatchNote(const char* expected, const char* found) {
    return QStringLiteral("配置期望标签 ") + QString::fromUtf8(expected) + QStringLiteral("，磁盘实际为 ") +
           QString::fromUtf8(found) + QStringLiteral("（Unusable）");
}

// One input line and the fields it must give. Vendor and product are QString rather than C strings
// so that a row can hold the dash placeholder directly.
struct DeviceLineCase {
    const char* line;
    const char* device;
    QString vendor;
    QString product;
    const char* label; // "" when not labelled
    quint64 size;
    // Compared with the LUN's wwn. Rows whose line carries no serial repeat the device path here,
    // because the path is the expected fallback.
    const char* serial;
    const char* note; // nullptr when online
};

} // namespace

TEST(CvlabelParser, ReadsOneDeviceLine) {
    // A size in parentheses wins over a sector count: 7814037168 sectors of 512 bytes would be
    // 4000787030016, yet the row with (4.0 TB) expects 4000000000000. With no usable size in
    // parentheses the count is multiplied by the stated sector size, or by 512 when none is
    // stated, so Sectors Max 100 gives 51200.
    const DeviceLineCase cases[] = {
        // The label as a bare word after the disk type, then sectors with their own size.
        {"/dev/rdisk3 [APPLE Xserve RAID 1.50] acfs-EFI VideoLUN Sectors 1000 Sector Size 4096 Serial 600",
         "/dev/rdisk3", "APPLE", "Xserve RAID 1.50", "VideoLUN", 1000ULL * 4096, "600", nullptr},
        {"/dev/rdisk3 [APPLE Xserve RAID 1.50] acfs-EFI \"VideoLUN\" Sectors 1000 Sector Size 4096 Serial 600",
         "/dev/rdisk3", "APPLE", "Xserve RAID 1.50", "VideoLUN", 1000ULL * 4096, "600", nullptr},
        // The long form with quoted serial and a decimal size in parentheses.
        {"/dev/rdisk2 [HGST HUS726T4TALA6L4 VKGN] acfs-EFI \"Media_MD\" Controller 'default', Serial 'V6J3K1LP', "
         "Sector Size 512, Sectors Max 1953125000 (1.0 TB)",
         "/dev/rdisk2", "HGST", "HUS726T4TALA6L4 VKGN", "Media_MD", 1000000000000ULL, "V6J3K1LP", nullptr},
        {"/dev/rdisk5 [Quantum StorNext 0100] SNFS \"Edit Bay 2\" (1.5 TB)", "/dev/rdisk5", "Quantum", "StorNext 0100",
         "Edit Bay 2", 1500000000000ULL, "/dev/rdisk5", nullptr},
        {"/dev/rdisk6 [LSI MR9286] EFI \"Scratch\" Controller 'x', Serial 'ABC 123', Sectors Max 100", "/dev/rdisk6",
         "LSI", "MR9286", "Scratch", 51200, "ABC 123", nullptr},
        {"/dev/rdisk7 [IBM 2145] Xsan \"Render\" (2 KiB)", "/dev/rdisk7", "IBM", "2145", "Render", 2000, "/dev/rdisk7",
         nullptr},
        // A label that is the first word of the body.
        {"/dev/disk7 [IBM 2145] LUN_07 Sectors 10", "/dev/disk7", "IBM", "2145", "LUN_07", 5120, "/dev/disk7", nullptr},
        // No label: only excluded words, unknown labels, or a word with a colon.
        {"/dev/disk4 Sectors 300 [Unusable: no label]", "/dev/disk4", dash, dash, "", 300ULL * 512, "/dev/disk4",
         "no label"},
        {"/dev/rdisk8 [SEAGATE ST4000NM0023 0004] acfs-EFI CvfsDisk_UNKNOWN Sectors Max 7814037168 (4.0 TB)",
         "/dev/rdisk8", "SEAGATE", "ST4000NM0023 0004", "", 4000000000000ULL, "/dev/rdisk8", nullptr},
        {"/dev/rdisk8 [SEAGATE ST4000NM0023 0004] GPT Sectors 10", "/dev/rdisk8", "SEAGATE", "ST4000NM0023 0004", "",
         5120, "/dev/rdisk8", nullptr},
        {"/dev/rdisk9 [X Y] Sectors: 1000.", "/dev/rdisk9", "X", "Y", "", 0, "/dev/rdisk9", nullptr},
        // A one-word inquiry is vendor and, for want of a product, the product too.
        {"/dev/rdisk10 [VIRTUAL] \"V1\" (1 XB)", "/dev/rdisk10", "VIRTUAL", "VIRTUAL", "V1", 0, "/dev/rdisk10",
         nullptr},
        {"/dev/rdisk11 [Promise VTrak J5800 0940] acfs-EFI \"Old\" Sectors 8 [Unusable: label mismatch]",
         "/dev/rdisk11", "Promise", "VTrak J5800 0940", "Old", 4096, "/dev/rdisk11", "label mismatch"},
    };
    for (const DeviceLineCase& c : cases) {
        // Puts the input line into the message of a failure below, since the assertions themselves
        // don't show which row they belong to.
        SCOPED_TRACE(c.line);
        const auto lun = parseDeviceLine(QString::fromUtf8(c.line));
        // Stops the test here when the line gave no LUN, because the checks that follow
        // dereference the optional.
        ASSERT_TRUE(lun.has_value());
        EXPECT_EQ(lun->devicePath, QString::fromUtf8(c.device));
        // The identifier depends on the device path alone, behind the prefix "lun:", so a disk
        // keeps its identity when its label, size or note changes.
        EXPECT_EQ(lun->id, SystemDiscovery::stableID(QStringLiteral("lun:") + QString::fromUtf8(c.device)));
        EXPECT_EQ(lun->vendor, c.vendor);
        EXPECT_EQ(lun->product, c.product);
        EXPECT_EQ(lun->label, QString::fromUtf8(c.label));
        EXPECT_EQ(lun->isLabeled, *c.label != '\0');
        EXPECT_EQ(lun->size, c.size);
        EXPECT_EQ(lun->wwn, QString::fromUtf8(c.serial));
        // A note and the warning status go together: a row with a note expects a warning, a row
        // without one expects online.
        EXPECT_EQ(lun->status, c.note ? LUNStatus::warning : LUNStatus::online);
        // Both branches must be optionals. A missing note has to be nullopt, which is different
        // from a note with empty text.
        EXPECT_EQ(lun->note, c.note ? std::optional<QString>(QString::fromUtf8(c.note)) : std::nullopt);
        // A device line says nothing about volumes, so the volume and pool stay unset at this
        // stage.
        EXPECT_FALSE(lun->volumeName.has_value());
        EXPECT_FALSE(lun->poolName.has_value());
    }
    // The path must start at the first character and in lower case. Even one leading space is
    // refused here, although the listing test further down expects an indented line to give a LUN,
    // so the indentation has to be dealt with before a line gets this far.
    for (const char* notDevice : {"Device /dev/rdisk2", " /dev/rdisk2 [A B]", "dev/rdisk2", "/DEV/rdisk2"})
        EXPECT_FALSE(parseDeviceLine(QString::fromUtf8(notDevice)).has_value()) << notDevice;
}

TEST(CvlabelParser, FindsLabelsInTheirFourSpellingsAndRefusesNonLabels) {
    // An empty second member means that no label may be found. Words such as Sectors,
    // Stripebreadth, MBR and gpt can stand where a bare label would, so they are refused, as is a
    // word ending in a colon. In "myEFIdisk" the letters EFI inside a longer word must neither act
    // as the disk type nor leave a label behind.
    const std::pair<const char*, const char*> cases[] = {
        {"acfs-EFI \"Media D1\" Sectors 10", "Media D1"},
        {"SNFS-EFI \"Media_D1\"", "Media_D1"},
        {"snfs Media_D1 Sectors 10", "Media_D1"},
        {"xsan \"Media_D1\"", "Media_D1"},
        {"EFI \"Media_D1\"", "Media_D1"},
        {"Controller 'x' \"Media_D1\"", "Media_D1"},
        {"Media_D1 Sectors 10", "Media_D1"},
        // An unknown label in quotes falls through to the next spelling.
        {"EFI \"unknown\" acfs Real_1", "Real_1"},
        {"acfs-EFI \"unknown\"", ""},
        {"Sectors 10", ""},
        {"Sectors: 10", ""},
        {"Stripebreadth 0", ""},
        {"MBR", ""},
        {"gpt", ""},
        {"myEFIdisk", ""},
        {"Label:", ""},
        {"", ""},
    };
    for (const auto& [body, label] : cases) {
        const auto [found, labeled] = extractLabel(QString::fromUtf8(body));
        EXPECT_EQ(found, QString::fromUtf8(label)) << body;
        // The flag must agree with the text: an empty label is never reported as labelled.
        EXPECT_EQ(labeled, *label != '\0') << body;
    }
    // "unknown" counts anywhere in the text and in either case, as in "my-unknown-disk", and an
    // empty text counts as unknown too.
    for (const char* unknown :
         {"", "Unknown", "MBR", "gpt", "CvfsDisk_UNKNOWN", "cvfsdisk_unknown_2", "my-unknown-disk"})
        EXPECT_TRUE(isUnknownLabel(QString::fromUtf8(unknown))) << unknown;
    // MBR and GPT are refused only as whole words, so "GPT1" and "mbr-data" remain usable labels.
    for (const char* real : {"Media_MD", "GPT1", "mbr-data"})
        EXPECT_FALSE(isUnknownLabel(QString::fromUtf8(real))) << real;
}

TEST(CvlabelParser, ReadsSizesInDecimalUnitsAndSectors) {
    // Binary unit names are read as decimal ones, so (2 KiB) is 2000 and not 2048. An unknown unit
    // falls through to the sectors: (1 XB) Sectors 4 gives 4 * 512 = 2048. An unreadable sector
    // size falls back to 512, while an unreadable sector count gives 0. Results too large for 64
    // bits also give 0 instead of wrapping round, as with 18446744073709551615 sectors of 512
    // bytes or 20000000 PB.
    const std::pair<const char*, quint64> cases[] = {
        {"(1.5 TB)", 1500000000000ULL},
        {"(2.0TB)", 2000000000000ULL},
        {"(2 KiB)", 2000},
        {"(3 mb)", 3000000},
        {"(1.25 GiB)", 1250000000},
        {"(1 PB)", 1000000000000000ULL},
        {"(0.5 KB)", 500},
        {"(1 XB)", 0},
        {"(1 XB) Sectors 4", 2048},
        {"Sectors 123", 123ULL * 512},
        {"Sectors Max 123 Sector Size 4096", 123ULL * 4096},
        {"sectors max 7 sector size 520", 7ULL * 520},
        {"Sectors 99999999999999999999999", 0},
        {"Sectors 4 Sector Size 99999999999999999999999", 2048},
        {"Sectors 18446744073709551615 Sector Size 512", 0},
        {"(20000000 PB)", 0},
        {"Sectors: 10", 0},
        {"", 0},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(parseSizeBytes(QString::fromUtf8(text)), bytes) << text;
}

TEST(CvlabelParser, SplitsInquiriesAndNamesDeviceTwins) {
    // The first word is the vendor and the rest the product. Runs of spaces shrink to one and the
    // outer spaces go, so padded inquiries compare equal to tidy ones.
    EXPECT_EQ(splitInquiry(QStringLiteral("  APPLE   Xserve RAID  1.50 ")),
              std::make_pair(QStringLiteral("APPLE"), QStringLiteral("Xserve RAID 1.50")));
    // The split leaves the product empty for a single word. Repeating the vendor as the product,
    // as the device line test expects for [VIRTUAL], is therefore not done here.
    EXPECT_EQ(splitInquiry(QStringLiteral("VIRTUAL")), std::make_pair(QStringLiteral("VIRTUAL"), QString()));
    EXPECT_EQ(splitInquiry(QStringLiteral("   ")), std::make_pair(QString(), QString()));

    // The twin differs only in the "r" before "disk", and a partition suffix such as s1 is kept.
    // The path itself is not in the list, so a caller that wants both names has to add it.
    EXPECT_EQ(deviceAliases(QStringLiteral("/dev/rdisk2")), QStringList{QStringLiteral("/dev/disk2")});
    EXPECT_EQ(deviceAliases(QStringLiteral("/dev/disk2s1")), QStringList{QStringLiteral("/dev/rdisk2s1")});
    // A device outside the disk and rdisk naming has no twin, and the result is an empty list, not
    // the path itself.
    EXPECT_TRUE(deviceAliases(QStringLiteral("/dev/sdb")).isEmpty());
}

namespace {

// What cvlabel prints when it cannot list or template the disks, and lines of no shape it prints at all.
const QString cvlabelDiagnostics[] = {
    QStringLiteral("cvlabel: insufficient administrative privileges"),
    QStringLiteral("Unable to contact the disk arbitration service"),
    QStringLiteral("Permission denied"),
    QStringLiteral("cvlabel error: cannot open /dev/rdisk9"),
    QStringLiteral("/dev/rdisk9 permission denied"),
    QStringLiteral("/dev/rdisk9 Usage: cvlabel -l"),
    QStringLiteral("/dev/rdisk9: No such file or directory"),
    QStringLiteral("Usage: cvlabel -l [-s] | -L [-a] | -j | -c"),
};

} // namespace

TEST(CvlabelParser, ListingAttachesVerifyNotesThroughTwins) {
    const QString listing = QStringLiteral(
        "# cvlabel -L\n"
        "*** Label verify failed for device /dev/disk2!\n"
        "    expected <Archive_D1> found <Archive_D1_old>\n"
        "/dev/rdisk2 [Promise VTrak J5800 0940] acfs-EFI \"Archive_D1_old\" Sectors 8 [Unusable: label mismatch]\r\n"
        "   /dev/rdisk3 [HGST HUS726 VKGN] acfs-EFI \"Media_MD\" Sectors 8\u2028"
        "/dev/rdisk4 [SEAGATE ST4000 0004] Sectors 8 [Unusable: not labeled]\n"
        "\n"
        "/dev/rdisk3 [HGST HUS726 VKGN] acfs-EFI \"Media_MD\" Sectors 8\n");
    EXPECT_TRUE(listingDiagnostics(listing).isEmpty());
    const QList<XsanLUN> luns = parseLongOrShortList(listing);
    // Asserted before the list is indexed, since an index past its end would abort the run rather
    // than fail one test.
    ASSERT_EQ(luns.size(), 4);
    EXPECT_EQ(luns[0].devicePath, QStringLiteral("/dev/rdisk2"));
    // The line's own reason, "label mismatch", gives way to the verify note, which names both
    // labels and was found through the twin path.
    EXPECT_EQ(luns[0].note, mismatchNote("Archive_D1", "Archive_D1_old"));
    EXPECT_EQ(luns[0].status, LUNStatus::warning);
    EXPECT_EQ(luns[1].label, QStringLiteral("Media_MD"));
    EXPECT_EQ(luns[1].status, LUNStatus::online);
    // With no verify message for this device, the reason inside the brackets is kept as the note.
    EXPECT_EQ(luns[2].note, QStringLiteral("not labeled"));
    // A device printed twice gives two LUNs with one identifier.
    EXPECT_EQ(luns[3].id, luns[1].id);

    // One line of no known shape makes the listing a failure: no LUN, the line as the reason.
    for (const QString& line : cvlabelDiagnostics) {
        SCOPED_TRACE(line.toStdString());
        // The bad line is added after a listing that parses well, so the empty result shows that
        // LUNs already read are dropped too.
        const QString failed = listing + line + QLatin1Char('\n');
        EXPECT_TRUE(parseLongOrShortList(failed).isEmpty());
        EXPECT_EQ(listingDiagnostics(failed), QStringList{line});
    }
}

// The verify lines as a listing carries them, the device on a line of its own: known lines that give the LUN its
// note and a warning, never a failed listing.
TEST(CvlabelParser, VerifyLinesOfTheirOwnNoteTheLUN) {
    // Here "failed on" ends one line and the device starts the next, so the reader must carry the
    // device forward to the line with the expected and found labels.
    const QString listing =
        QStringLiteral("*** Label verify failed on\n"
                       "device /dev/disk2!\n"
                       "    expected <Archive_D1> found <Archive_D1_old>\n"
                       "/dev/disk2 [Promise VTrak J5800 0940] acfs-EFI \"Archive_D1_old\" Sectors 8\n"
                       "/dev/disk3 [HGST HUS726 VKGN] acfs-EFI \"Media_MD\" Sectors 8\n");
    EXPECT_TRUE(listingDiagnostics(listing).isEmpty());
    const QList<XsanLUN> luns = parseLongOrShortList(listing);
    ASSERT_EQ(luns.size(), 2);
    EXPECT_EQ(luns[0].note, mismatchNote("Archive_D1", "Archive_D1_old"));
    // The whole sentence is spelled out, and passing the note through zh must give this same text.
    EXPECT_EQ(zh(*luns[0].note), QStringLiteral("配置期望标签 Archive_D1，磁盘实际为 Archive_D1_old（Unusable）"));
    EXPECT_TRUE(luns[0].hasWarning());
    // The mismatch belongs to disk2 alone; a device remembered from the verify lines must not
    // spill over to the disk listed after it.
    EXPECT_FALSE(luns[1].note.has_value());
    // A "device" line that names no device path is still no line of the listing.
    EXPECT_EQ(listingDiagnostics(QStringLiteral("device disk2!\n")), QStringList{QStringLiteral("device disk2!")});
}

TEST(CvlabelParser, VerifyFailuresKeepMismatchesOverUnusableReasons) {
    // For rdisk6 an Unusable reason comes both before and after the mismatch, so the mismatch must
    // replace the earlier one and survive the later one. The device in the verify line ends in two
    // exclamation marks, which must not become part of the key.
    const NoteMap map =
        parseVerifyFailures(QStringLiteral("/dev/rdisk6 [Promise VTrak] acfs-EFI \"Old\" [Unusable: label mismatch]\n"
                                           "Label verify failed on device /dev/rdisk6!!\n"
                                           "expected <Archive_D1> found <Old>\n"
                                           "/dev/rdisk6 [Promise VTrak] [Unusable: still bad]\n"
                                           "/dev/rdisk7 [Promise VTrak] [UNUSABLE]\n"
                                           "  /dev/rdisk8 [Promise VTrak] [Unusable: indented]\n"
                                           "/dev/rdisk9 [Promise VTrak] acfs-EFI \"[Unusable: x] ours\" Sectors 8\n"));
    const QString note = mismatchNote("Archive_D1", "Old");
    EXPECT_EQ(map.value(QStringLiteral("/dev/rdisk6")), note);
    // Each note is stored under both names, so a lookup works whichever of the two a listing uses.
    EXPECT_EQ(map.value(QStringLiteral("/dev/disk6")), note);
    // A mark without a reason still needs a note, and the word itself serves as one, whatever its
    // case in the input.
    EXPECT_EQ(map.value(QStringLiteral("/dev/rdisk7")), QStringLiteral("Unusable"));
    EXPECT_EQ(map.value(QStringLiteral("/dev/disk7")), QStringLiteral("Unusable"));
    // An indented line is not read as a device line, and a mismatch without a device names nothing.
    EXPECT_FALSE(map.contains(QStringLiteral("/dev/rdisk8")));
    // The mark's words inside a label are the label's: only the mark that closes the line counts.
    EXPECT_FALSE(map.contains(QStringLiteral("/dev/rdisk9")));
    EXPECT_EQ(parseVerifyFailures(QStringLiteral("expected <A> found <B>\n")).size(), 0);
}

TEST(CvlabelParser, ReadsJsonListingsOfEveryShape) {
    struct Case {
        const char* json;
        int count; // -1: none at all
    };
    // One unusable element refuses the whole document: a device that is no disk name, or a bare 3
    // beside a good object, gives none at all. A wrapper key whose value is not an array is passed
    // over, so "Devices":"none" still lets "Disks" be read. An empty array is refused as well, so
    // that a caller sees "nothing usable" and not a list of zero LUNs.
    const Case shapes[] = {
        {R"([{"device":"disk5","sectors":100}])", 1},
        {R"({"devices":[{"path":"/dev/rdisk2"},{"path":"/dev/rdisk3"}]})", 2},
        {R"({"Devices":"none","Disks":[{"DeviceName":"rdisk4"}]})", 1},
        {R"({"disks":[{"dev":"nvme0"}]})", -1},
        {R"([])", -1},
        {R"({"luns":[{"device":"/dev/disk2"}]})", -1},
        {R"([{"device":"/dev/disk2"}, 3])", -1},
        {R"("/dev/disk2")", -1},
        {"not json", -1},
        {R"([{"device":"/dev/disk2"}] trailing)", -1},
    };
    for (const Case& c : shapes) {
        const auto luns = parseJSONList(QString::fromUtf8(c.json));
        // Folds the missing result into -1, which no real size can equal, so one comparison covers
        // both outcomes.
        EXPECT_EQ(luns ? int(luns->size()) : -1, c.count) << c.json;
    }

    // The keys vary in name and case between objects, and numbers arrive both as JSON numbers and
    // as text, so each object tries a different mix of spellings.
    const auto luns = parseJSONList(QStringLiteral(R"({"devices":[
        {"device":"disk5","sectors":100},
        {"Device":"/dev/rdisk6","Label":"Media_D1","Inquiry":"Promise VTrak E5800f 1112","Serial":"4953",
         "SectorsMax":"2929687500","SectorSize":4096},
        {"path":"/dev/rdisk7","name":"CvfsDisk_UNKNOWN","product":"VIRTUAL","wwn":600123,"sectors":0,"bytes":"+2048"},
        {"device":"rdisk8","label":"GPT","sectors":10,"sector_size":0,"size":99},
        {"device":"/dev/rdisk9","sectors":"-5","Sectors":"12","size":"x"}
    ]})"));
    ASSERT_TRUE(luns.has_value());
    ASSERT_EQ(luns->size(), 5);
    const XsanLUN& a = luns->at(0);
    // A bare disk name is completed with /dev/, which keeps the identifier the same as the one
    // made from a text listing.
    EXPECT_EQ(a.devicePath, QStringLiteral("/dev/disk5"));
    EXPECT_EQ(a.size, 100ULL * 512);
    EXPECT_EQ(a.vendor, dash);
    EXPECT_EQ(a.product, dash);
    EXPECT_EQ(a.wwn, QStringLiteral("/dev/disk5"));
    EXPECT_FALSE(a.isLabeled);
    const XsanLUN& b = luns->at(1);
    EXPECT_EQ(b.label, QStringLiteral("Media_D1"));
    EXPECT_TRUE(b.isLabeled);
    EXPECT_EQ(b.vendor, QStringLiteral("Promise"));
    EXPECT_EQ(b.product, QStringLiteral("VTrak E5800f 1112"));
    // The sector count came as text and the sector size as a number; both have to take part in the
    // product.
    EXPECT_EQ(b.size, 2929687500ULL * 4096);
    EXPECT_EQ(b.wwn, QStringLiteral("4953"));
    EXPECT_EQ(b.id, SystemDiscovery::stableID(QStringLiteral("lun:/dev/rdisk6")));
    const XsanLUN& c = luns->at(2);
    EXPECT_EQ(c.label, QString());
    EXPECT_FALSE(c.isLabeled);
    // With only a product given, its single word serves as the vendor too.
    EXPECT_EQ(c.vendor, QStringLiteral("VIRTUAL"));
    EXPECT_EQ(c.product, QStringLiteral("VIRTUAL"));
    // A numeric wwn becomes plain digits, so a serial need not be quoted in the JSON.
    EXPECT_EQ(c.wwn, QStringLiteral("600123"));
    // Zero sectors count as no answer, so the reader goes on to "bytes", where a leading plus sign
    // is accepted.
    EXPECT_EQ(c.size, 2048u);
    EXPECT_EQ(luns->at(3).devicePath, QStringLiteral("/dev/rdisk8"));
    EXPECT_EQ(luns->at(3).size, 10u);         // a sector size of 0 counts as 1
    EXPECT_EQ(luns->at(4).size, 12ULL * 512); // a negative text is passed over for the next key
    // These objects carry no verify result, so none of them may come out with a warning.
    for (const XsanLUN& lun : *luns) {
        EXPECT_EQ(lun.status, LUNStatus::online);
        EXPECT_FALSE(lun.note.has_value());
    }
}

TEST(CvlabelParser, ReadsTemplatesIntoLabelsAndLuns) {
    // A template line starts with the label and the device, and the third word is the sector count
    // when it is a number. The last line holds the words "label verify failed" in its comment: it
    // yields neither a label nor a LUN, yet it does not count as a diagnostic.
    const QString text = QStringLiteral(
        "# cvlabel label template\n"
        "*** Label verify failed for device /dev/rdisk6!\n"
        "    expected <Archive_D1> found <Archive_D1_old>\n"
        "LUN1 /dev/rdisk2 900 # [SEAGATE ST4000 0001] Serial ZC11\n"
        "CvfsDisk_UNKNOWN /dev/rdisk3 7814037168 EFI 0 # host 0 lun 1 inquiry [SEAGATE ST4000NM0023 0004] serial Z1\n"
        "Scratch /dev/rdisk4 (2.0 TB)\n"
        "Edit /dev/rdisk5 EFI Sectors 10 # [Unusable: no such device]\n"
        "Archive_D1_old /dev/rdisk6 3906250000 EFI 0 # [Promise VTrak J5800 0940]\n"
        "LUN7 /dev/rdisk7 10 # label verify failed\n");
    EXPECT_TRUE(templateDiagnostics(text).isEmpty());
    const DeviceMap labels = parseTemplateLabelMap(text);
    EXPECT_EQ(labels.value(QStringLiteral("/dev/rdisk2")), QStringLiteral("LUN1"));
    EXPECT_EQ(labels.value(QStringLiteral("/dev/disk2")), QStringLiteral("LUN1"));
    // An unknown label is left out of the map, so applying the map cannot put CvfsDisk_UNKNOWN on
    // a LUN as if it were a real label.
    EXPECT_FALSE(labels.contains(QStringLiteral("/dev/rdisk3")));
    EXPECT_FALSE(labels.contains(QStringLiteral("/dev/rdisk7")));
    EXPECT_EQ(labels.size(), 8); // four devices and their twins

    const QList<XsanLUN> luns = lunsFromTemplate(text);
    // One more than the labelled devices: rdisk3 has no usable label but is still a disk to show.
    ASSERT_EQ(luns.size(), 5);
    EXPECT_EQ(luns[0].label, QStringLiteral("LUN1"));
    // The third word wins as the sector count, and without a sector size it is taken as 512-byte
    // sectors: 900 * 512 = 460800.
    EXPECT_EQ(luns[0].size, 900ULL * 512);
    EXPECT_EQ(luns[0].vendor, QStringLiteral("SEAGATE"));
    EXPECT_EQ(luns[0].product, QStringLiteral("ST4000 0001"));
    // The serial is found in the comment after the inquiry, in upper or lower case; the next LUN
    // covers the lower case.
    EXPECT_EQ(luns[0].wwn, QStringLiteral("ZC11"));
    EXPECT_FALSE(luns[1].isLabeled);
    EXPECT_EQ(luns[1].label, QString());
    EXPECT_EQ(luns[1].wwn, QStringLiteral("Z1"));
    EXPECT_EQ(luns[2].size, 2000000000000ULL);
    EXPECT_EQ(luns[2].vendor, dash);
    EXPECT_EQ(luns[2].wwn, QStringLiteral("/dev/rdisk4"));
    EXPECT_EQ(luns[3].size, 10ULL * 512); // third word not a number: sizes from the text
    EXPECT_EQ(luns[3].vendor, dash);      // the unusable marker is no inquiry
    EXPECT_EQ(luns[3].note, QStringLiteral("no such device"));
    EXPECT_EQ(luns[3].status, LUNStatus::warning);
    // The verify lines at the top of the template attach their note to a device listed much later,
    // so the notes have to be gathered from the whole text.
    EXPECT_EQ(luns[4].note, mismatchNote("Archive_D1", "Archive_D1_old"));
    EXPECT_EQ(luns[4].product, QStringLiteral("VTrak J5800 0940"));

    QStringList failures(std::begin(cvlabelDiagnostics), std::end(cvlabelDiagnostics));
    // Two failures peculiar to templates: a label with no device, and a device without /dev/. The
    // second would be completed in JSON but is refused here.
    failures << QStringLiteral("label-only-line") << QStringLiteral("LUN9 disk9 10");
    for (const QString& line : failures) {
        SCOPED_TRACE(line.toStdString());
        const QString failed = text + line + QLatin1Char('\n');
        // One bad line empties the map as well as the list, so labels from a half-read template
        // are never applied.
        EXPECT_TRUE(parseTemplateLabelMap(failed).isEmpty());
        EXPECT_TRUE(lunsFromTemplate(failed).isEmpty());
        EXPECT_EQ(templateDiagnostics(failed), QStringList{line});
    }
}

TEST(CvlabelParser, TemplateLabelsAndVerifyNotesReachTwinDevices) {
    XsanLUN lun;
    lun.devicePath = QStringLiteral("/dev/rdisk2");
    lun.label = QStringLiteral("A");
    lun.isLabeled = true;
    XsanLUN other;
    other.devicePath = QStringLiteral("/dev/rdisk3");

    DeviceMap map;
    // Only the block name is in the map while the LUN has the raw one, so the label can arrive
    // only through the twin.
    map.insert(QStringLiteral("/dev/disk2"), QStringLiteral("B"));
    const QList<XsanLUN> labelled = applyTemplateLabels({lun, other}, map);
    EXPECT_EQ(labelled[0].label, QStringLiteral("B"));
    // A LUN the map does not mention must come back equal in every compared field, not stripped of
    // its label.
    EXPECT_EQ(labelled[1], other);
    EXPECT_EQ(applyTemplateLabels({lun}, {}), QList<XsanLUN>{lun});

    const QList<XsanLUN> noted =
        applyVerifyNotes({lun, other}, {QStringLiteral("device /dev/disk2\nexpected <X> found <Y>\n"),
                                        QStringLiteral("device /dev/disk2\nexpected <Z> found <A>\n")});
    EXPECT_EQ(noted[0].note, mismatchNote("Z", "A"));
    EXPECT_EQ(noted[0].status, LUNStatus::warning);
    EXPECT_EQ(noted[1], other);
}

TEST(CvlabelParser, MatchGroupsGivesOnlyGroupsThatTookPart) {
    // Matching ignores case, and the result holds the captured text without the whole match in
    // front of it.
    EXPECT_EQ(matchGroups(QStringLiteral("EXPECTED <Data1>"), QStringLiteral("expected\\s*<([^>]+)>")),
              QStringList{QStringLiteral("Data1")});
    // A group that took no part is dropped rather than given as an empty string, so positions
    // shift: the second group, "a", ends up at index 0. Callers with optional groups cannot rely
    // on group numbers.
    EXPECT_EQ(matchGroups(QStringLiteral("ab"), QStringLiteral("(x)?(a)(b)")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A pattern without groups gives nothing even when it matches, so this cannot serve as a plain
    // test for a match. A failed match and an invalid pattern give the same empty result.
    EXPECT_FALSE(matchGroups(QStringLiteral("abc"), QStringLiteral("abc")).has_value());
    EXPECT_FALSE(matchGroups(QStringLiteral("abc"), QStringLiteral("(x)")).has_value());
    EXPECT_FALSE(matchGroups(QStringLiteral("abc"), QStringLiteral("([a")).has_value());
}
