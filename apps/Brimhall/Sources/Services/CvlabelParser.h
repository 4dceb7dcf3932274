// Turns what cvlabel prints (device listings, JSON, label templates, verify failures) into LUNs and lookup maps.
#pragma once

#include "Models/StorageModel.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Pure functions: they never run a tool and never throw. A listing or template holding a line of no shape cvlabel
// prints (its own complaints, "Permission denied", …) yields nothing; the diagnostics functions give those lines.
namespace CvlabelParser {

// Device path (and each of its rdisk/disk aliases) to a label.
using DeviceMap = QHash<QString, QString>;
// Device path (and each of its aliases) to the note shown on the LUN.
using NoteMap = QHash<QString, UiText>;

// "-L", "-l", "-L -a" and "-l -s" listings, in the order of the output (no de-duplication).
QList<XsanLUN> parseLongOrShortList(const QString& text);
// The lines of a listing that are neither a device line, a comment nor a label verify failure.
QStringList listingDiagnostics(const QString& text);
// A "-j" run; none when the text is not usable JSON or yields no device.
std::optional<QList<XsanLUN>> parseJSONList(const QString& text);
// Device to the reason cvlabel calls it unusable or mislabelled; a mismatch note wins over an unusable reason.
NoteMap parseVerifyFailures(const QString& text);
// A label verify failure: the label the configuration expects and the one the disk carries.
struct LabelMismatch {
    QString expected;
    QString found;
    bool operator==(const LabelMismatch&) const = default;
};
// The verify failures' "expected <A> found <B>" lines, in order; only a whole line of that shape counts, so a
// label or device name holding those words is never one.
QList<LabelMismatch> labelMismatches(const QString& text);
// A device line that cvlabel ends with "[Unusable]" or "[Unusable: reason]".
bool isUnusableDeviceLine(const QString& line);
// A "-c" run: device to the label the template assigns (unknown labels left out).
DeviceMap parseTemplateLabelMap(const QString& text);
// A "-c" run: one LUN per template line, unlabelled ones included.
QList<XsanLUN> lunsFromTemplate(const QString& text);
// The lines of a "-c" run that are neither "LABEL DEVICE …", a comment nor a label verify failure.
QStringList templateDiagnostics(const QString& text);
QList<XsanLUN> applyTemplateLabels(QList<XsanLUN> luns, const DeviceMap& labelMap);
QList<XsanLUN> applyVerifyNotes(QList<XsanLUN> luns, const QStringList& outputs);

// Empty, "unknown", "mbr", "gpt", anything containing "unknown" or starting "cvfsdisk_unknown" (any case).
bool isUnknownLabel(const QString& label);

// Helpers, exposed for their tables of cases.
std::optional<XsanLUN> parseDeviceLine(const QString& line);
// The label and whether a real one was found.
std::pair<QString, bool> extractLabel(const QString& body);
// Bytes from "(2.0 TB)" (decimal units, KiB too) or "Sectors [Max] N" with "Sector Size N"; 0 when none.
quint64 parseSizeBytes(const QString& text);
// (vendor, product): the first word and the rest joined by single spaces.
std::pair<QString, QString> splitInquiry(const QString& inquiry);
std::optional<quint64> uintValue(const QJsonObject& object, const QStringList& keys);
// The texts of the capture groups that took part in the first case-insensitive match; none when empty.
std::optional<QStringList> matchGroups(const QString& text, const QString& pattern);
// /dev/rdiskN <-> /dev/diskN; the path itself is not among them.
QStringList deviceAliases(const QString& devicePath);

} // namespace CvlabelParser
