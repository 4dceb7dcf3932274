/*
 * Turns cvlabel output, a device listing, the template of a "-c" run or JSON, into XsanLUN
 * records. Listing and template lines are first checked against whole-line shapes, and one line of
 * no known shape empties the result; the diagnostics functions return such lines, which tells a
 * refused read from one with no devices. Verify failures and unusable marks are collected by
 * device in a pass of their own and laid over the LUNs as notes with a warning status. Template
 * labels can be laid over a listing in the same way. Maps are filled and searched under both the
 * disk and rdisk spelling of a path.
 */
#include "Services/CvlabelParser.h"

#include "Runner/TextRules.h"
#include "Services/SystemDiscovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace CvlabelParser {

namespace {

using TextRules::splitLines;
using TextRules::trimBlanks;

// Stands in for a vendor or product the output does not give.
const QString kEmDash = QStringLiteral("\u2014");

// Patterns ignore case unless told otherwise, and \s and \b follow Unicode rather than ASCII.
// Callers keep fixed patterns in static variables, so each is compiled once.
QRegularExpression compile(const QString& pattern, bool caseInsensitive = true) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, options);
}

// Group `n` of the first match, when it took part.
std::optional<QString> group(const QRegularExpression& re, const QString& text, int n = 1) {
    // capturedStart is -1 for a group that took no part in the match, which keeps such a group
    // apart from one that matched an empty string.
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || m.capturedStart(n) < 0)
        return std::nullopt;
    return m.captured(n);
}

// Captured groups of the first match, leaving out those that took no part, so positions in the
// result can differ from the pattern's numbering: "(a)|(b)" on "b" gives one item, "b", at index
// 0. A pattern without groups gives nothing even when it matches.
std::optional<QStringList> groups(const QRegularExpression& re, const QString& text) {
    // matchGroups passes in patterns from its callers, so one that does not compile has to end
    // here as no match.
    if (!re.isValid())
        return std::nullopt;
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QStringList out;
    for (int i = 1; i <= re.captureCount(); ++i)
        if (m.capturedStart(i) >= 0)
            out << m.captured(i);
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QStringList words(const QString& s) {
    static const QRegularExpression ws = compile(QStringLiteral("\\s+"), false);
    return s.split(ws, Qt::SkipEmptyParts);
}

bool containsCI(const QString& haystack, const QString& needle) {
    return haystack.contains(needle, Qt::CaseInsensitive);
}

// Tries the path as spelt first and its other spelling second, so an exact entry wins over an
// alias.
template <typename Value> std::optional<Value> lookup(const QHash<QString, Value>& map, const QString& devicePath) {
    if (auto it = map.constFind(devicePath); it != map.constEnd())
        return *it;
    for (const QString& alias : deviceAliases(devicePath))
        if (auto it = map.constFind(alias); it != map.constEnd())
            return *it;
    return std::nullopt;
}

// Stores the value under the path and its alias. With `replace` off each key is checked by itself,
// and one that is already present keeps its value.
template <typename Value>
void setWithAliases(QHash<QString, Value>& map, const QString& devicePath, const Value& value, bool replace) {
    QStringList keys{devicePath};
    keys += deviceAliases(devicePath);
    for (const QString& key : keys)
        if (replace || !map.contains(key))
            map.insert(key, value);
}

// Digits only, within 64 bits.
std::optional<quint64> unsignedDecimal(const QString& s) {
    if (s.isEmpty())
        return std::nullopt;
    // toULongLong alone would also take surrounding white space and a leading sign, so anything
    // but ASCII digits is refused first. What is left can still fail by overflow:
    // 18446744073709551616 is one past the largest value and gives nothing.
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const quint64 v = s.toULongLong(&ok, 10);
    return ok ? std::optional<quint64>(v) : std::nullopt;
}

// a * b, or 0 when the product does not fit: an unknown size rather than a wrong one.
quint64 multiplyOrZero(quint64 a, quint64 b) {
    quint64 r = 0;
    return __builtin_mul_overflow(a, b, &r) ? 0 : r;
}

// The id is derived from the path exactly as spelt, without folding aliases: "lun:/dev/disk2" and
// "lun:/dev/rdisk2" are different seeds. Changing the prefix or the path's form changes what
// stableID is given for every LUN.
XsanLUN makeLUN(const QString& devicePath) {
    XsanLUN lun;
    lun.id = SystemDiscovery::stableID(QStringLiteral("lun:") + devicePath);
    lun.devicePath = devicePath;
    return lun;
}

// `trimmed` is the whole line with its comment, where serial, inquiry and size are looked for;
// `words` come only from the part before the first "#".
struct TemplateLine {
    QString trimmed;
    QStringList words;
};

// cvlabel prints its label verify failures among the devices: "*** Label verify failed for device X!", or the
// heading and "device X!" on lines of their own, then "expected <A> found <B>". Each shape is a whole line.
const QRegularExpression& verifyHeading() {
    static const QRegularExpression re =
        compile(QStringLiteral("^(?:\\*+[ \t]*)?label verify failed(?: (?:for|on)(?: device[ \t]+/dev/\\S+)?)?$"));
    return re;
}

// The path's characters are limited here so that the closing "!" stays outside the path, and
// nothing else may follow.
const QRegularExpression& verifyDevice() {
    static const QRegularExpression re = compile(QStringLiteral("^device[ \t]+/dev/[A-Za-z0-9._-]+!*$"));
    return re;
}

// Group 1 is the expected label and group 2 the one found; labelMismatches relies on this order.
const QRegularExpression& verifyMismatch() {
    static const QRegularExpression re = compile(QStringLiteral("^expected[ \t]*<([^>]+)>[ \t]*found[ \t]*<([^>]+)>$"));
    return re;
}

// cvlabel's mark of a device it cannot use, "[Unusable]" or "[Unusable: reason]", closing the line.
const QRegularExpression& unusableMark() {
    static const QRegularExpression re = compile(QStringLiteral("\\[Unusable(?::[^\\]]*)?\\]$"));
    return re;
}

bool isVerifyFailureLine(const QString& line) {
    return verifyHeading().match(line).hasMatch() || verifyDevice().match(line).hasMatch() ||
           verifyMismatch().match(line).hasMatch();
}

// Complaints that may follow a device path, so the path alone does not make a device line.
bool isComplaint(const QString& line) {
    // Matched anywhere in the line and in any case, since the complaint comes after the path.
    static const QStringList complaints{QStringLiteral("insufficient administrative"),
                                        QStringLiteral("permission denied"), QStringLiteral("Usage:")};
    return std::any_of(complaints.begin(), complaints.end(), [&line](const QString& c) { return containsCI(line, c); });
}

bool isDeviceLine(const QString& line) {
    // The path, then the inquiry in brackets or the sector count.
    static const QRegularExpression shape = compile(QStringLiteral("^/dev/[A-Za-z0-9._-]+[ \t]+(?:\\[|sectors\\b)"));
    // The shape alone ignores case, while parseDeviceLine wants a lower-case "/dev/", so a line
    // has to pass both. A line such as "/dev/rdisk2: Resource busy" fails the shape, because a
    // colon cannot be part of the path, and becomes a diagnostic.
    return !isComplaint(line) && shape.match(line).hasMatch() && parseDeviceLine(line).has_value();
}

// The one definition of an acceptable listing line, shared by parseLongOrShortList and
// listingDiagnostics so that they agree on which output is refused. Lines starting with "#" are
// accepted but yield no LUN.
TextRules::ShapedLines readListing(const QString& text) {
    return TextRules::readByShape(text, [](const QString& line) {
        return line.startsWith(QLatin1Char('#')) || isVerifyFailureLine(line) || isDeviceLine(line);
    });
}

// A template line is a label, a device path and optional further words, as in "LUN1 /dev/rdisk2
// 2000 # note", which gives the words LUN1, /dev/rdisk2 and 2000. The comment is cut off before
// splitting, so a device path inside it cannot make a line count.
std::optional<TemplateLine> templateLine(const QString& line) {
    if (isComplaint(line))
        return std::nullopt;
    const QString body = trimBlanks(line.section(QLatin1Char('#'), 0, 0));
    const QStringList w = words(body);
    if (w.size() < 2 || !w[1].startsWith(QStringLiteral("/dev/")))
        return std::nullopt;
    return TemplateLine{line, w};
}

// Must accept exactly what templateLines expects: a kept line that is neither a "#" line nor a
// verify failure is one templateLine can read.
TextRules::ShapedLines readTemplate(const QString& text) {
    return TextRules::readByShape(text, [](const QString& line) {
        return line.startsWith(QLatin1Char('#')) || isVerifyFailureLine(line) || templateLine(line).has_value();
    });
}

// Lines of a "-c" run that name a label and a device path; none when the run holds a line of no known shape.
QList<TemplateLine> templateLines(const QString& text) {
    const TextRules::ShapedLines read = readTemplate(text);
    QList<TemplateLine> out;
    // A single unknown line discards the whole run, as part of a template could pass for the
    // complete set of labels.
    if (!read.diagnostics.isEmpty())
        return out;
    for (const QString& line : read.lines)
        // A device line noting a verify failure in its comment names no label to trust; a label holding the same
        // words is a label.
        if (line.front() != QLatin1Char('#') && !isVerifyFailureLine(line) &&
            !isVerifyFailureLine(trimBlanks(line.section(QLatin1Char('#'), 1))))
            out.append(*templateLine(line));
    return out;
}

// A JSON value as a text field: a non-empty string, or a number's text.
std::optional<QString> textValue(const QJsonValue& v) {
    if (v.isString() && !v.toString().isEmpty())
        return v.toString();
    if (v.isDouble()) {
        // Whole numbers below 9.0e15 lie within the range a double holds exactly, so they are
        // printed as plain integers, 5000 as "5000". Others get 17 significant digits, enough to
        // give the same double back.
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return std::nullopt;
}

// The first key with a usable value wins, so the order of `keys` is a preference. An empty string
// counts as absent and the next key is tried.
QString textField(const QJsonObject& o, const QStringList& keys) {
    for (const QString& k : keys)
        if (auto t = textValue(o.value(k)))
            return *t;
    return {};
}

// One element that is not an object refuses the whole array; an empty array is accepted.
std::optional<QJsonArray> arrayOfObjects(const QJsonValue& v) {
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray a = v.toArray();
    for (const QJsonValue& e : a)
        if (!e.isObject())
            return std::nullopt;
    return a;
}

} // namespace

std::optional<QStringList> matchGroups(const QString& text, const QString& pattern) {
    return groups(compile(pattern), text);
}

// On macOS /dev/diskN and /dev/rdiskN are the block and raw nodes of the same disk, so each is the
// other's alias. A path of neither form has none, and callers then work with the path alone.
QStringList deviceAliases(const QString& devicePath) {
    if (devicePath.contains(QStringLiteral("/rdisk")))
        return {QString(devicePath).replace(QStringLiteral("/rdisk"), QStringLiteral("/disk"))};
    if (devicePath.contains(QStringLiteral("/disk")))
        return {QString(devicePath).replace(QStringLiteral("/disk"), QStringLiteral("/rdisk"))};
    return {};
}

// Besides an empty label, the partition scheme names mbr and gpt and any text containing "unknown"
// count as no label, in any case. The parsers then leave the LUN unlabeled instead of showing the
// placeholder as its name.
bool isUnknownLabel(const QString& label) {
    const QString l = label.toLower();
    return l.isEmpty() || l == QLatin1String("unknown") || l == QLatin1String("mbr") || l == QLatin1String("gpt") ||
           l.contains(QLatin1String("unknown")) || l.startsWith(QLatin1String("cvfsdisk_unknown"));
}

// The first word is the vendor and the rest, rejoined with single spaces, the product: "VND Array
// 1" gives "VND" and "Array 1". A single word leaves the product empty, and each caller picks its
// own substitute.
std::pair<QString, QString> splitInquiry(const QString& inquiry) {
    const QStringList w = words(inquiry);
    if (w.isEmpty())
        return {};
    return {w.first(), w.mid(1).join(QLatin1Char(' '))};
}

// Size in bytes, with 0 meaning unknown. A figure with a unit in parentheses is preferred and uses
// powers of ten, so "(1.5 TB)" gives 1500000000000. Otherwise the sector count is multiplied by
// the sector size: "sectors 1000 Sector Size 4096" gives 4096000.
quint64 parseSizeBytes(const QString& text) {
    static const QRegularExpression human = compile(QStringLiteral("\\(([0-9]+(?:\\.[0-9]+)?)\\s*([KMGTP]i?B)\\)"));
    static const QRegularExpression sectors = compile(QStringLiteral("[Ss]ectors(?:\\s+Max)?\\s+([0-9]+)"));
    static const QRegularExpression sectorSize = compile(QStringLiteral("[Ss]ector\\s+[Ss]ize\\s+([0-9]+)"));

    if (const QRegularExpressionMatch m = human.match(text); m.hasMatch()) {
        const double number = m.captured(1).toDouble();
        const QString unit = m.captured(2).toUpper();
        double multiplier = 1;
        if (unit.startsWith(QLatin1Char('K')))
            multiplier = 1e3;
        else if (unit.startsWith(QLatin1Char('M')))
            multiplier = 1e6;
        else if (unit.startsWith(QLatin1Char('G')))
            multiplier = 1e9;
        else if (unit.startsWith(QLatin1Char('T')))
            multiplier = 1e12;
        else if (unit.startsWith(QLatin1Char('P')))
            multiplier = 1e15;
        const double bytes = std::trunc(number * multiplier);
        // 2^64 and beyond cannot be held: unknown size.
        if (!std::isfinite(bytes) || bytes >= 18446744073709551616.0)
            return 0;
        return quint64(bytes);
    }
    if (const auto count = group(sectors, text)) {
        const auto n = unsignedDecimal(*count);
        if (!n)
            return 0;
        // 512 bytes per sector holds unless the text states another size that can be read.
        quint64 size = 512;
        if (const auto s = group(sectorSize, text))
            if (const auto v = unsignedDecimal(*s))
                size = *v;
        return multiplyOrZero(*n, size);
    }
    return 0;
}

// Finds the label in what follows the inquiry; the flag says whether there is one. Patterns run
// from the most specific to the loosest, and a match that is only a placeholder passes on to the
// next.
std::pair<QString, bool> extractLabel(const QString& body) {
    // Quoted forms come before the unquoted one because a label may hold spaces: acfs-EFI "Data 1"
    // gives Data 1 from the first pattern, where the last would stop at the space and keep the
    // opening quote.
    static const QList<QRegularExpression> patterns{
        compile(QStringLiteral("(?i)(?:snfs|acfs)(?:-efi)?\\s+\"([^\"]+)\"")),
        compile(QStringLiteral("(?i)(?:snfs|acfs|efi|xsan)\\s+\"([^\"]+)\"")),
        compile(QStringLiteral("\"([^\"]+)\"")),
        compile(QStringLiteral("(?i)(?:snfs|acfs)(?:-efi)?\\s+(\\S+)")),
    };
    for (const QRegularExpression& re : patterns) {
        const auto g = groups(re, body);
        if (g && !isUnknownLabel(g->first()))
            return {g->first(), true};
    }
    // Without a marked label the first word may be a bare one: "LUN7 Sectors 1000" gives LUN7. The
    // list, the closing colon and the "efi" test keep field names and partition types from being
    // taken for labels.
    static const QRegularExpression firstWord = compile(QStringLiteral("^(\\S+)"));
    static const QStringList notLabels{
        QStringLiteral("Controller"),    QStringLiteral("Serial"),   QStringLiteral("Sector"),
        QStringLiteral("Sectors"),       QStringLiteral("MBR"),      QStringLiteral("GPT"),
        QStringLiteral("unknown"),       QStringLiteral("Unknown"),  QStringLiteral("UNKNOWN"),
        QStringLiteral("Stripebreadth"), QStringLiteral("Size"),     QStringLiteral("acfs-EFI"),
        QStringLiteral("SNFS-EFI"),      QStringLiteral("ACFS-EFI"), QStringLiteral("EFI"),
    };
    if (const auto word = group(firstWord, body)) {
        if (!notLabels.contains(*word) && !word->endsWith(QLatin1Char(':')) && !isUnknownLabel(*word) &&
            !containsCI(*word, QStringLiteral("efi")))
            return {*word, true};
    }
    return {QString(), false};
}

// Reads one listing line, which must start with the path. "/dev/rdisk2 [VND Array 1] SNFS "Data"
// Sectors 2000" gives vendor VND, product Array 1, label Data, size 2000 * 512 = 1024000 and, with
// no serial, the path as wwn.
std::optional<XsanLUN> parseDeviceLine(const QString& line) {
    static const QRegularExpression devicePattern = compile(QStringLiteral("^/dev/\\S+"), false);
    static const QRegularExpression quotedSerial = compile(QStringLiteral("[Ss]erial\\s+'([^']+)'"));
    static const QRegularExpression plainSerial = compile(QStringLiteral("[Ss]erial\\s+(\\S+)"));
    static const QRegularExpression unusable = compile(QStringLiteral("\\[Unusable:\\s*([^\\]]+)\\]"));

    const QRegularExpressionMatch dm = devicePattern.match(line);
    if (!dm.hasMatch())
        return std::nullopt;
    const QString device = dm.captured(0);
    const QString rest = trimBlanks(line.mid(dm.capturedEnd(0)));

    XsanLUN lun = makeLUN(device);
    QString body = rest;
    lun.vendor = kEmDash;
    lun.product = kEmDash;
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    if (rest.startsWith(QLatin1Char('[')) && close > 0) {
        const QString inquiry = rest.mid(1, close - 1);
        const auto [vendor, product] = splitInquiry(inquiry);
        lun.vendor = vendor.isEmpty() ? kEmDash : vendor;
        lun.product = product.isEmpty() ? trimBlanks(inquiry) : product;
        // The inquiry is cut off before the label is sought, so that its words are not taken for a
        // label.
        body = trimBlanks(rest.mid(close + 1));
    }
    const auto [label, labeled] = extractLabel(body);
    lun.label = labeled ? label : QString();
    lun.isLabeled = labeled;
    // The quoted form goes first so that a serial with spaces stays whole; the plain one would end
    // at the first space.
    lun.wwn = group(quotedSerial, body).value_or(group(plainSerial, body).value_or(device));
    lun.size = parseSizeBytes(body);
    // Only a mark with a reason matches here; a bare "[Unusable]" gets its note from
    // parseVerifyFailures.
    if (const auto reason = group(unusable, line)) {
        lun.note = UiText::raw(*reason);
        lun.status = LUNStatus::warning;
    }
    return lun;
}

QList<XsanLUN> parseLongOrShortList(const QString& text) {
    const TextRules::ShapedLines read = readListing(text);
    if (!read.diagnostics.isEmpty())
        return {};
    // Failures are read from the full text because the lines stating them are separate from the
    // device line they concern.
    const NoteMap failures = parseVerifyFailures(text);
    QList<XsanLUN> luns;
    for (const QString& line : read.lines) {
        auto lun = parseDeviceLine(line);
        // Comment and verify lines are also in `lines`; they do not start with a device path and
        // drop out here.
        if (!lun)
            continue;
        if (const auto note = lookup(failures, lun->devicePath)) {
            lun->note = *note;
            lun->status = LUNStatus::warning;
        }
        luns.append(*lun);
    }
    return luns;
}

QStringList listingDiagnostics(const QString& text) {
    return readListing(text).diagnostics;
}

QStringList templateDiagnostics(const QString& text) {
    return readTemplate(text).diagnostics;
}

// The first key with a usable value decides. Text that is not a plain number moves on to the next
// key, while a JSON number settles the result even when negative: -3 gives 0, "-3" is passed over,
// and "+12" gives 12.
std::optional<quint64> uintValue(const QJsonObject& object, const QStringList& keys) {
    for (const QString& key : keys) {
        const QJsonValue v = object.value(key);
        if (v.isDouble()) {
            // A number counts at once; one that no unsigned 64-bit value can hold reads as 0.
            constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
            // toInteger returns the marker for fractions and for values beyond qint64, which then
            // go through the double: 2.7 becomes 2. A real value equal to the marker takes the
            // same path and, being negative, still reads as 0.
            if (const qint64 whole = v.toInteger(notWhole); whole != notWhole)
                return whole < 0 ? 0 : quint64(whole);
            const double d = v.toDouble();
            if (!std::isfinite(d) || d < 0 || d >= 18446744073709551616.0)
                return 0;
            return quint64(d);
        }
        if (v.isString() && !v.toString().isEmpty()) {
            QString s = v.toString();
            if (s.startsWith(QLatin1Char('-'))) {
                // "-0" is zero; any other negative value does not count.
                if (const auto n = unsignedDecimal(s.mid(1)); n && *n == 0)
                    return 0;
                continue;
            }
            if (s.startsWith(QLatin1Char('+')))
                s = s.mid(1);
            if (const auto n = unsignedDecimal(s))
                return n;
        }
    }
    return std::nullopt;
}

// Accepts a bare array of objects or an object holding one under a known key. Nothing is returned
// for invalid JSON, for no such array and also when no entry names a disk, so an engaged result
// has at least one LUN.
std::optional<QList<XsanLUN>> parseJSONList(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;

    std::optional<QJsonArray> list;
    if (doc.isArray()) {
        list = arrayOfObjects(QJsonValue(doc.array()));
    } else if (doc.isObject()) {
        const QJsonObject top = doc.object();
        for (const char* key : {"devices", "Devices", "disks", "Disks"}) {
            list = arrayOfObjects(top.value(QLatin1String(key)));
            // The first key with an acceptable array ends the search, even if that array is empty.
            if (list)
                break;
        }
    }
    if (!list)
        return std::nullopt;

    static const QStringList deviceKeys{QStringLiteral("device"), QStringLiteral("Device"),     QStringLiteral("path"),
                                        QStringLiteral("Path"),   QStringLiteral("DeviceName"), QStringLiteral("dev")};
    static const QStringList labelKeys{QStringLiteral("label"),      QStringLiteral("Label"),
                                       QStringLiteral("VolumeName"), QStringLiteral("volumeName"),
                                       QStringLiteral("name"),       QStringLiteral("Name")};
    static const QStringList inquiryKeys{QStringLiteral("inquiry"), QStringLiteral("Inquiry"),
                                         QStringLiteral("product"), QStringLiteral("Product")};
    static const QStringList serialKeys{QStringLiteral("serial"), QStringLiteral("Serial"), QStringLiteral("wwn"),
                                        QStringLiteral("WWN"),    QStringLiteral("guid"),   QStringLiteral("GUID")};
    static const QStringList sectorKeys{QStringLiteral("sectors"), QStringLiteral("Sectors"),
                                        QStringLiteral("SectorsMax"), QStringLiteral("sectors_max")};
    static const QStringList sectorSizeKeys{QStringLiteral("sector_size"), QStringLiteral("SectorSize"),
                                            QStringLiteral("sectorSize")};
    static const QStringList byteKeys{QStringLiteral("size"), QStringLiteral("Size"), QStringLiteral("bytes")};

    QList<XsanLUN> luns;
    for (const QJsonValue& value : *list) {
        const QJsonObject o = value.toObject();
        const QString device = textField(o, deviceKeys);
        if (!device.contains(QStringLiteral("/dev/")) && !device.startsWith(QStringLiteral("disk")) &&
            !device.startsWith(QStringLiteral("rdisk")))
            continue;
        // Bare names are brought to the path form the other parsers use, "disk2" becoming
        // "/dev/disk2", so that alias lookups work on them too.
        const QString path = device.startsWith(QStringLiteral("/dev/")) ? device : QStringLiteral("/dev/") + device;
        const QString label = textField(o, labelKeys);
        const QString inquiry = textField(o, inquiryKeys);
        const QString serial = textField(o, serialKeys);
        const auto sectors = uintValue(o, sectorKeys);
        const auto sectorSize = uintValue(o, sectorSizeKeys);

        XsanLUN lun = makeLUN(path);
        // A sector count takes precedence over a byte size; 2000 sectors with no stated sector
        // size give 1024000 bytes. A count of 0 or none falls back to the byte keys.
        if (sectors && *sectors != 0) {
            quint64 unit = sectorSize.value_or(512);
            if (unit == 0)
                unit = 1;
            lun.size = multiplyOrZero(*sectors, unit);
        } else {
            lun.size = uintValue(o, byteKeys).value_or(0);
        }
        lun.isLabeled = !isUnknownLabel(label);
        lun.label = lun.isLabeled ? label : QString();
        const auto [vendor, product] = splitInquiry(inquiry);
        lun.vendor = vendor.isEmpty() ? kEmDash : vendor;
        lun.product = !product.isEmpty() ? product : (!inquiry.isEmpty() ? inquiry : kEmDash);
        lun.wwn = serial.isEmpty() ? path : serial;
        luns.append(lun);
    }
    if (luns.isEmpty())
        return std::nullopt;
    return luns;
}

// Walks the lines in order and remembers the last device named, as the mismatch may come on a
// later line than its device. After "device /dev/rdisk3!", the line "expected <A> found <B>" is
// noted for /dev/rdisk3 and /dev/disk3. A mismatch before any device is dropped.
NoteMap parseVerifyFailures(const QString& text) {
    static const QRegularExpression deviceWord = compile(QStringLiteral("device\\s+(/dev/\\S+)"));
    static const QRegularExpression mismatch = compile(QStringLiteral("expected\\s*<([^>]+)>\\s*found\\s*<([^>]+)>"));
    static const QRegularExpression devicePattern = compile(QStringLiteral("^/dev/\\S+"), false);
    static const QRegularExpression unusable = compile(QStringLiteral("\\[Unusable:\\s*([^\\]]+)\\]"));

    NoteMap map;
    std::optional<QString> current;
    for (const QString& line : splitLines(text)) {
        if (const auto device = group(deviceWord, line)) {
            QString d = *device;
            while (d.startsWith(QLatin1Char('!')))
                d.remove(0, 1);
            // The word pattern takes everything up to a space, so the closing "!" has to come off
            // or the key would match no LUN.
            while (d.endsWith(QLatin1Char('!')))
                d.chop(1);
            current = d;
        }
        if (const auto g = groups(mismatch, line); g && g->size() == 2 && current) {
            // A mismatch replaces an earlier note, while the unusable mark below does not, so the
            // mismatch wins whichever comes first.
            setWithAliases(map, *current, UiText("lun.note.labelMismatch", g->at(0), g->at(1)), true);
        }
        // Only a device line of its own, not indented, carries the mark.
        if (line.startsWith(QStringLiteral("/dev/")) && isUnusableDeviceLine(line)) {
            const QString device = devicePattern.match(line).captured(0);
            setWithAliases(map, device, UiText::raw(group(unusable, line).value_or(QStringLiteral("Unusable"))), false);
        }
    }
    return map;
}

// Expected and found labels in output order, duplicates kept and without their device. The pair
// must fill its line, while parseVerifyFailures also finds it within a longer one.
QList<LabelMismatch> labelMismatches(const QString& text) {
    QList<LabelMismatch> out;
    for (const QString& line : splitLines(text))
        if (const QRegularExpressionMatch m = verifyMismatch().match(trimBlanks(line)); m.hasMatch())
            out.append({m.captured(1), m.captured(2)});
    return out;
}

bool isUnusableDeviceLine(const QString& line) {
    // The mark closes the line; a label, quoted before it, cannot end it.
    static const QRegularExpression unusable =
        compile(QStringLiteral("^/dev/[A-Za-z0-9._-]+[ \t].*\\[Unusable(?::[^\\]]*)?\\]$"));
    return unusable.match(trimBlanks(line)).hasMatch();
}

// Maps both spellings of each device to its template label. Placeholder labels are left out, so
// applyTemplateLabels cannot overwrite a real label with one; of two lines for the same device the
// later wins.
DeviceMap parseTemplateLabelMap(const QString& text) {
    DeviceMap map;
    for (const TemplateLine& line : templateLines(text))
        if (!isUnknownLabel(line.words[0]))
            setWithAliases(map, line.words[1], line.words[0], true);
    return map;
}

// Builds LUNs from the template alone. The result is empty when templateLines refuses the text,
// and templateDiagnostics then returns the lines responsible.
QList<XsanLUN> lunsFromTemplate(const QString& text) {
    static const QRegularExpression serialPattern = compile(QStringLiteral("[Ss]erial\\s+(\\S+)"));
    static const QRegularExpression inquiryPattern = compile(QStringLiteral("\\[([^\\]]+)\\]"));
    static const QRegularExpression unusable = compile(QStringLiteral("\\[Unusable:\\s*([^\\]]+)\\]"));

    const NoteMap failures = parseVerifyFailures(text);
    QList<XsanLUN> luns;
    for (const TemplateLine& line : templateLines(text)) {
        const QString& label = line.words[0];
        const QString& device = line.words[1];
        XsanLUN lun = makeLUN(device);
        lun.isLabeled = !isUnknownLabel(label);
        lun.label = lun.isLabeled ? label : QString();
        lun.wwn = group(serialPattern, line.trimmed).value_or(device);
        if (line.words.size() >= 3) {
            // A numeric third word is a count of 512-byte sectors, so 2000 gives 1024000 bytes.
            // Any other third word, or none, leaves the size to be searched for in the whole line,
            // comment included.
            if (const auto count = unsignedDecimal(line.words[2]))
                lun.size = multiplyOrZero(*count, 512);
            else
                lun.size = parseSizeBytes(line.trimmed);
        } else {
            lun.size = parseSizeBytes(line.trimmed);
        }
        QString inquiry = group(inquiryPattern, line.trimmed).value_or(QString());
        // The first bracketed text may be the unusable mark and not an inquiry; left in place,
        // "Unusable:" would be shown as the vendor.
        if (unusableMark().match(QLatin1Char('[') + inquiry + QLatin1Char(']')).hasMatch())
            inquiry.clear();
        const auto [vendor, product] = splitInquiry(inquiry);
        lun.vendor = vendor.isEmpty() ? kEmDash : vendor;
        lun.product = product.isEmpty() ? kEmDash : product;
        // A direct find is enough, since parseVerifyFailures stored each note under both
        // spellings.
        if (auto it = failures.constFind(device); it != failures.constEnd())
            lun.note = *it;
        else if (unusableMark().match(trimBlanks(line.trimmed)).hasMatch())
            lun.note = UiText::raw(group(unusable, line.trimmed).value_or(QStringLiteral("Unusable")));
        lun.status = lun.note ? LUNStatus::warning : LUNStatus::online;
        luns.append(lun);
    }
    return luns;
}

// LUNs without an entry in the map keep the label they came with, so an empty map changes nothing.
QList<XsanLUN> applyTemplateLabels(QList<XsanLUN> luns, const DeviceMap& labelMap) {
    if (labelMap.isEmpty())
        return luns;
    for (XsanLUN& lun : luns) {
        if (const auto label = lookup(labelMap, lun.devicePath)) {
            lun.label = *label;
            lun.isLabeled = true;
        }
    }
    return luns;
}

// Each output is parsed by itself, so a device named in one cannot be paired with a mismatch in
// the next. For the same device the later output's note wins, and LUNs with no failure keep their
// note and status.
QList<XsanLUN> applyVerifyNotes(QList<XsanLUN> luns, const QStringList& outputs) {
    NoteMap map;
    for (const QString& output : outputs) {
        const NoteMap one = parseVerifyFailures(output);
        for (auto it = one.constBegin(); it != one.constEnd(); ++it)
            map.insert(it.key(), it.value());
    }
    if (map.isEmpty())
        return luns;
    for (XsanLUN& lun : luns) {
        if (const auto note = lookup(map, lun.devicePath)) {
            lun.note = *note;
            lun.status = LUNStatus::warning;
        }
    }
    return luns;
}

} // namespace CvlabelParser
