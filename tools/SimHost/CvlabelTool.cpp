// The cvlabel stand-in: lists the simulated LUNs in each output form, writes and clears labels as root, and
// reports a disk whose label differs from what a volume configuration expects of it.
#include "SimHost.h"
#include "XsanFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace SimHost {

namespace {

// Holds an object with one array, "luns", which loadDisks reads and saveDisks writes back whole.
const QString kStateFile = QStringLiteral("cvlabel.json");

// One simulated disk. `configLabel` is the label the SAN's configuration knows the disk by (empty for a disk no
// volume ever used); it is how a relabelled disk is recognised as mismatched.
struct Disk {
    // The number in /dev/rdiskN, by which diskIndex finds a disk; it is not the position in the
    // list.
    int number = 0;
    // Empty for a disk without a label; the output forms each put their own word, or nothing, in
    // its place.
    QString label;
    // Counted in units of sectorSize, so bytes() needs both values.
    quint64 sectors = 0;
    quint64 sectorSize = 512;
    QString vendor;
    QString product;
    QString revision;
    QString serial;
    QString configLabel;

    QString rawPath() const { return QStringLiteral("/dev/rdisk%1").arg(number); }
    QString inquiry() const { return vendor + QLatin1Char(' ') + product + QLatin1Char(' ') + revision; }
    quint64 bytes() const { return sectors * sectorSize; }
};

// Keeps the order of the array, which the listings and the LUN numbers of the template follow.
// Missing keys become 0 or an empty string, except for the sector size, which becomes 512.
QList<Disk> loadDisks(const Call& call) {
    QList<Disk> disks;
    for (const QJsonValue& v : loadState(call, kStateFile).object().value(QStringLiteral("luns")).toArray()) {
        const QJsonObject o = v.toObject();
        Disk d;
        d.number = o.value(QStringLiteral("disk")).toInt();
        d.label = o.value(QStringLiteral("label")).toString();
        // Read as a double because toInt falls back to 0 for a number that does not fit an int,
        // which with 512-byte sectors happens from about 1.1 TB on.
        d.sectors = quint64(o.value(QStringLiteral("sectors")).toDouble());
        d.sectorSize = quint64(o.value(QStringLiteral("sectorSize")).toInt(512));
        d.vendor = o.value(QStringLiteral("vendor")).toString();
        d.product = o.value(QStringLiteral("product")).toString();
        d.revision = o.value(QStringLiteral("revision")).toString();
        d.serial = o.value(QStringLiteral("serial")).toString();
        d.configLabel = o.value(QStringLiteral("configLabel")).toString();
        disks << d;
    }
    return disks;
}

// Rebuilds the file from the Disk fields alone, so a field added to Disk must be added here and in
// loadDisks, or the next label change drops it from the state.
void saveDisks(const Call& call, const QList<Disk>& disks) {
    QJsonArray list;
    for (const Disk& d : disks)
        list << QJsonObject{{QStringLiteral("disk"), d.number},
                            {QStringLiteral("label"), d.label},
                            {QStringLiteral("sectors"), double(d.sectors)},
                            {QStringLiteral("sectorSize"), double(d.sectorSize)},
                            {QStringLiteral("vendor"), d.vendor},
                            {QStringLiteral("product"), d.product},
                            {QStringLiteral("revision"), d.revision},
                            {QStringLiteral("serial"), d.serial},
                            {QStringLiteral("configLabel"), d.configLabel}};
    saveState(call, kStateFile, QJsonDocument(QJsonObject{{QStringLiteral("luns"), list}}));
}

// "/dev/rdisk4" or "/dev/disk4" (cvlabel takes either node of a disk).
int diskIndex(const QList<Disk>& disks, const QString& path) {
    // Anchored at both ends, so a partition such as /dev/disk4s1 does not match. The result is a
    // position in the list: with disks 4 and 5 loaded, /dev/disk5 gives 1. -1 stands for a path of
    // another form as well as for an unknown disk.
    static const QRegularExpression node(QStringLiteral("^/dev/r?disk([0-9]+)$"));
    const auto m = node.match(path);
    if (!m.hasMatch())
        return -1;
    const int number = m.captured(1).toInt();
    for (int i = 0; i < disks.size(); ++i)
        if (disks[i].number == number)
            return i;
    return -1;
}

// The configuration expects the disk under another label than the one it carries.
bool mismatched(const Disk& d, const QMap<QString, QString>& configured) {
    // All three conditions are needed: the disk was once known by a label, it carries another one
    // or none now, and the configuration still asks for the old one. A disk whose former label has
    // left the configuration is therefore no mismatch.
    return !d.configLabel.isEmpty() && d.label != d.configLabel && configured.contains(d.configLabel);
}

// Meant for disks that mismatched() accepts, since it prints configLabel as the expected label.
// The three texts go through a single arg call, so a percent sign inside a label is not taken for
// another placeholder.
QString verifyFailureLines(const Disk& d) {
    return QStringLiteral("*** Label verify failed for device %1!\n    expected <%2> found <%3>\n")
        .arg(d.rawPath(), d.configLabel, d.label.isEmpty() ? QStringLiteral("CvfsDisk_UNKNOWN") : d.label);
}

// Decimal units, with the change at 10^12 bytes: 1953525168 sectors of 512 bytes make
// 1000204886016 bytes, shown as "1.0 TB", while 500000000000 bytes are shown as "500.0 GB".
QString humanSize(quint64 bytes) {
    if (bytes >= 1000000000000ULL)
        return QString::number(double(bytes) / 1e12, 'f', 1) + QStringLiteral(" TB");
    return QString::number(double(bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
}

// An unlabelled disk simply lacks the acfs-EFI part here, whereas shortLine puts "MBR" in its
// place.
QString longLine(const Disk& d, bool unusable) {
    QString line = d.rawPath() + QStringLiteral(" [") + d.inquiry() + QStringLiteral("] ");
    if (!d.label.isEmpty())
        line += QStringLiteral("acfs-EFI \"") + d.label + QStringLiteral("\" ");
    line += QStringLiteral("Controller 'default', Serial '%1', Sector Size %2, Sectors Max %3 (%4)")
                .arg(d.serial)
                .arg(d.sectorSize)
                .arg(d.sectors)
                .arg(humanSize(d.bytes()));
    if (unusable)
        line += QStringLiteral(" [Unusable: label does not match the configuration]");
    return line + QLatin1Char('\n');
}

QString shortLine(const Disk& d, bool unusable, bool withSerial) {
    QString line = d.rawPath() + QStringLiteral(" [") + d.inquiry() + QStringLiteral("] ");
    line +=
        d.label.isEmpty() ? QStringLiteral("MBR ") : QStringLiteral("acfs-EFI \"") + d.label + QStringLiteral("\" ");
    line += QStringLiteral("Sectors %1 Sector Size %2").arg(d.sectors).arg(d.sectorSize);
    if (withSerial)
        line += QStringLiteral(" Serial ") + d.serial;
    if (unusable)
        line += QStringLiteral(" [Unusable: label does not match the configuration]");
    return line + QLatin1Char('\n');
}

// Mismatched disks are marked in their own line on standard output and explained on standard
// error, yet the status stays 0. `withSerial` matters only for the short form, as the long one
// always shows the serial.
int listing(Call& call, bool longForm, bool withSerial) {
    const QList<Disk> disks = loadDisks(call);
    const QMap<QString, QString> configured = configuredDiskLabels(call.root);
    QString out;
    QString complaints;
    for (const Disk& d : disks) {
        const bool bad = mismatched(d, configured);
        out += longForm ? longLine(d, bad) : shortLine(d, bad, withSerial);
        if (bad)
            complaints += verifyFailureLines(d);
    }
    call.out(out);
    call.err(complaints);
    return 0;
}

// Reports the state alone, without comparing it with the configuration, so a mismatch is not
// visible in this form. An unlabelled disk appears as "unknown", not as the CvfsDisk_UNKNOWN of
// the template.
int jsonListing(Call& call) {
    QJsonArray devices;
    for (const Disk& d : loadDisks(call))
        devices << QJsonObject{{QStringLiteral("device"), d.rawPath()},
                               {QStringLiteral("label"), d.label.isEmpty() ? QStringLiteral("unknown") : d.label},
                               {QStringLiteral("inquiry"), d.inquiry()},
                               {QStringLiteral("serial"), d.serial},
                               {QStringLiteral("sectors"), double(d.sectors)},
                               {QStringLiteral("sector_size"), double(d.sectorSize)}};
    call.out(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("devices"), devices}}).toJson()));
    return 0;
}

// The output has the shape writeLabels reads: label and device come first, the header lines start
// with '#' and are skipped, and the columns after the second are ignored there. Mismatches are
// explained on standard error, as in the listings.
int labelTemplate(Call& call) {
    const QList<Disk> disks = loadDisks(call);
    const QMap<QString, QString> configured = configuredDiskLabels(call.root);
    QString out = QStringLiteral("# cvlabel label template\n"
                                 "# Edit the first column, then apply the file with 'cvlabel -f <file>'.\n"
                                 "#\n# label  device  sectors  type  # details\n");
    QString complaints;
    for (int i = 0; i < disks.size(); ++i) {
        const Disk& d = disks[i];
        // The template counts 512-byte sectors whatever the disk's own sector size.
        const QString label = d.label.isEmpty() ? QStringLiteral("CvfsDisk_UNKNOWN") : d.label;
        // 1000 sectors of 4096 bytes appear as 8000 in the third column, while the details after
        // the '#' keep the real count and size. The LUN number is the position in the list.
        out += label + QLatin1Char(' ') + d.rawPath() + QLatin1Char(' ') + QString::number(d.bytes() / 512) +
               QStringLiteral(" EFI 0 # host 0 lun %1 sectors %2 sector_size %3 inquiry [%4] serial %5\n")
                   .arg(i)
                   .arg(d.sectors)
                   .arg(d.sectorSize)
                   .arg(d.inquiry(), d.serial);
        if (mismatched(d, configured))
            complaints += verifyFailureLines(d);
    }
    call.out(out);
    call.err(complaints);
    return 0;
}

// The devices on which a write fails, from the fault file's rules for cvlabel with "failWritingDevice", for tests
// of a write that stops part-way.
QStringList devicesFailingWrites(const Call& call) {
    QStringList devices;
    // Text that is not a JSON array yields no rules, so without a usable fault file every write
    // succeeds.
    const QJsonArray rules =
        QJsonDocument::fromJson(readTextFile(call.root + QStringLiteral("/.simhost/faults.json")).toUtf8()).array();
    for (const QJsonValue& rule : rules) {
        const QJsonObject r = rule.toObject();
        if (r.value(QStringLiteral("tool")).toString() == call.name && r.contains(QStringLiteral("failWritingDevice")))
            devices << r.value(QStringLiteral("failWritingDevice")).toString();
    }
    return devices;
}

// "-f [-r] [-w] FILE": writes the labels of a label list. Without "-r" a disk that already carries another
// label is refused, and nothing is written.
int writeLabels(Call& call, bool relabel, const QString& listPath) {
    bool ok = false;
    const QString text = readTextFile(listPath, &ok);
    if (!ok) {
        call.err(QStringLiteral("cvlabel: cannot open label file %1\n").arg(listPath));
        return 1;
    }
    // Kept so tests can read what the application wrote after it removed its file.
    writeTextFile(call.statePath(QStringLiteral("cvlabel-last-list.txt")), text.toUtf8());

    QList<Disk> disks = loadDisks(call);
    // The first pass only checks and collects. Every early return in it comes before a label is
    // changed or saved, so one bad line leaves all disks as they were.
    QList<QPair<int, QString>> writes;
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Fields are split at blanks, so a label cannot contain one. Only the first two words are
        // used.
        const QStringList words = line.split(ws, Qt::SkipEmptyParts);
        if (words.size() < 2) {
            call.err(QStringLiteral("cvlabel: malformed line in label file: %1\n").arg(line));
            return 1;
        }
        const int index = diskIndex(disks, words[1]);
        if (index < 0) {
            call.err(QStringLiteral("cvlabel: cannot open device %1\n").arg(words[1]));
            return 1;
        }
        const Disk& d = disks[index];
        // Writing the label a disk already has is accepted without "-r"; only a different one is
        // refused.
        if (!relabel && !d.label.isEmpty() && d.label != words[0]) {
            call.err(
                QStringLiteral("cvlabel: %1 is already labeled \"%2\"; use -r to relabel\n").arg(d.rawPath(), d.label));
            return 1;
        }
        // A device listed twice is kept twice, under either of its node names, and the later line
        // decides the label.
        writes.append({index, words[0]});
    }
    const QMap<QString, QString> configured = configuredDiskLabels(call.root);
    QString out;
    QString complaints;
    const QStringList failing = devicesFailingWrites(call);
    // Second pass, in the order of the file. If the second of three writes fails, the first label
    // is saved and reported, the error follows, the third disk is left untouched and the status is
    // 1.
    for (const auto& [index, label] : writes) {
        // The disks before a failing one keep their new labels, as on a real SAN.
        for (const QString& device : failing) {
            // Compared by position, so a rule may name either node of the disk. An unknown device
            // in a rule gives -1, which equals no collected index.
            if (diskIndex(disks, device) == index) {
                saveDisks(call, disks);
                call.out(out);
                call.err(
                    QStringLiteral("cvlabel: write failed on %1: Input/output error\n").arg(disks[index].rawPath()));
                return 1;
            }
        }
        disks[index].label = label;
        out += QStringLiteral("Labeling %1 as \"%2\"... done\n").arg(disks[index].rawPath(), label);
    }
    saveDisks(call, disks);
    // Runs after all labels are set, so each disk is judged by its final label. These complaints
    // go to standard output along with the "done" lines, unlike those of the listings, and the
    // status stays 0.
    for (const auto& [index, label] : writes)
        if (mismatched(disks[index], configured))
            complaints += verifyFailureLines(disks[index]) +
                          QStringLiteral("%1 [%2] [Unusable: label does not match the configuration]\n")
                              .arg(disks[index].rawPath(), disks[index].inquiry());
    call.out(out + complaints);
    return 0;
}

// Succeeds for a disk that has no label as well. configLabel is kept, so the disk shows up as
// mismatched as long as the configuration still expects that label.
int unlabelDevice(Call& call, const QString& device) {
    QList<Disk> disks = loadDisks(call);
    const int index = diskIndex(disks, device);
    if (index < 0) {
        call.err(QStringLiteral("cvlabel: cannot open device %1\n").arg(device));
        return 1;
    }
    disks[index].label.clear();
    saveDisks(call, disks);
    call.out(QStringLiteral("Removed label from %1\n").arg(disks[index].rawPath()));
    return 0;
}

// Clears the first match in list order and stops there; a second disk with the same label keeps
// it.
int unlabelByLabel(Call& call, const QString& label) {
    QList<Disk> disks = loadDisks(call);
    for (Disk& d : disks) {
        if (d.label == label) {
            d.label.clear();
            saveDisks(call, disks);
            call.out(QStringLiteral("Removed label \"%1\" from %2\n").arg(label, d.rawPath()));
            return 0;
        }
    }
    call.err(QStringLiteral("cvlabel: no disk is labeled \"%1\"\n").arg(label));
    return 1;
}

// Returns the failure status itself, so that runCvlabel can end with "return usage(call)".
int usage(Call& call) {
    call.err(QStringLiteral("Usage: cvlabel -l [-s] | -L [-a] | -j | -c | -f [-r] [-w] label_file | "
                            "-f -U device | -f -u label\n"));
    return 1;
}

// The privilege check precedes any look at the arguments, so without root even a wrong call gets
// the privilege message instead of the usage text.
int runCvlabel(Call& call) {
    if (!call.privileged) {
        call.err(QStringLiteral("cvlabel: insufficient administrative privileges\n"));
        return 1;
    }
    const QStringList& a = call.args;
    // True only for exactly these arguments in this order, so "-s -l" is not taken for "-l -s" and
    // ends at the usage text.
    auto is = [&a](std::initializer_list<const char*> want) {
        if (qsizetype(want.size()) != a.size())
            return false;
        qsizetype i = 0;
        for (const char* w : want)
            if (a[i++] != QLatin1String(w))
                return false;
        return true;
    };
    // "-a" changes nothing in the output.
    if (is({"-L"}) || is({"-L", "-a"}))
        return listing(call, true, false);
    if (is({"-l"}))
        return listing(call, false, false);
    if (is({"-l", "-s"}))
        return listing(call, false, true);
    if (is({"-j"}))
        return jsonListing(call);
    if (is({"-c"}))
        return labelTemplate(call);
    // The two unlabel forms must be tested before the general "-f" below, which would reject "-U"
    // and "-u" as unknown options.
    if (a.size() == 3 && a[0] == QLatin1String("-f") && a[1] == QLatin1String("-U"))
        return unlabelDevice(call, a[2]);
    if (a.size() == 3 && a[0] == QLatin1String("-f") && a[1] == QLatin1String("-u"))
        return unlabelByLabel(call, a[2]);
    if (a.size() >= 2 && a[0] == QLatin1String("-f")) {
        // Everything between "-f" and the last argument is an option: "-f -r -w list" gives "-r"
        // and "-w", with "list" as the file. "-w" is accepted without effect.
        const QStringList options = a.mid(1, a.size() - 2);
        bool relabel = false;
        for (const QString& o : options) {
            if (o == QLatin1String("-r"))
                relabel = true;
            else if (o != QLatin1String("-w"))
                return usage(call);
        }
        // Catches a missing file name: in "-f -r" the last argument is the option itself, and it
        // must not be opened as a label list.
        if (a.last().startsWith(QLatin1Char('-')))
            return usage(call);
        return writeLabels(call, relabel, a.last());
    }
    return usage(call);
}

} // namespace

// Makes the tool known under its name and its installed path, with runCvlabel as the one entry to
// everything above.
void appendCvlabelTool(QList<ToolSpec>& list) {
    ToolSpec spec;
    spec.name = QStringLiteral("cvlabel");
    spec.paths = {QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvlabel")};
    spec.xsanTool = true;
    spec.run = runCvlabel;
    list << spec;
}

} // namespace SimHost
