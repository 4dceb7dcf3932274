/*
 * Turns Xsan's volume configuration files into volumes, pools and LUN assignments. The bytes of a
 * file become a libplist tree, then a QVariant tree, then a ParsedVolumeConfig, with lenient value
 * readers that turn odd types into a number, a flag or nothing. ensureVolumesFromConfigs adds
 * configured volumes that the list lacks but gives them no pools; applyVolumeConfigMembership
 * fills pools only for volumes already listed, so it has to run second if the added ones are to
 * get theirs. Configurations are matched to volumes by exact name, and LUNs to pools by label.
 */
#include "Services/SystemDiscoveryVolumeConfig.h"

#include "Platform/SystemRoot.h"
#include "Services/SystemDiscovery.h"
#include "Services/SystemDiscoverySupport.h"

#include <QCollator>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace SystemDiscovery {

using namespace detail;

namespace {

const QString kXsanFolder = QStringLiteral("/Library/Preferences/Xsan");
constexpr qint64 kDefaultBlockSize = 4096;
constexpr qint64 kDefaultStripeBreadth = 1048576;

// Converts a node and, by recursion, everything below it. Node types without a case give an
// invalid QVariant: as a dictionary value that reads like a missing key, but in an array it still
// takes up a place.
QVariant fromPlistNode(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT: {
        // This libplist keeps every integer in 64 bits without its sign; the platform's files hold no
        // unsigned value above 2^63 - 1, so such a pattern is a negative number.
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return QVariant(qint64(v));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return QVariant(text ? QString::fromUtf8(text, qsizetype(length)) : QString());
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* data = plist_get_data_ptr(node, &length);
        return QVariant(data ? QByteArray(data, qsizetype(length)) : QByteArray());
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        static const QDateTime epoch2001(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        // Property-list dates count from the start of 2001 in UTC, not from 1970. For example, sec
        // 86400 and usec 500000 give 2001-01-02 00:00:00.500; anything finer than a millisecond is
        // cut off.
        return QVariant(epoch2001.addMSecs(qint64(sec) * 1000 + usec / 1000));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            list << fromPlistNode(plist_array_get_item(node, i));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // The iterator reports its end by leaving the key null, which is why key and value are
            // reset on each round.
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), fromPlistNode(value));
            // libplist allocates each key for the caller, while the value still belongs to the
            // tree and must not be freed here.
            free(key);
        }
        free(it);
        return map;
    }
    default:
        return {};
    }
}

bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// A missing key and a value of another type both give an empty map, so lookups can be chained
// through absent levels without checks in between.
QVariantMap dictionary(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

// A list of dictionaries; a list holding anything else counts as missing.
std::optional<QList<QVariantMap>> dictionaryList(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<QVariantMap> out;
    for (const QVariant& element : v.toList()) {
        // A single stray element drops the whole list. Callers then fall back to an empty one, so
        // one malformed disk entry leaves its stripe group without any labels.
        if (element.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        out << element.toMap();
    }
    return out;
}

} // namespace

std::optional<QVariant> readPropertyList(const QByteArray& bytes) {
    // plist_from_memory takes a 32-bit length, so a larger buffer is refused before the cast below
    // could shorten it.
    if (bytes.isEmpty() || quint64(bytes.size()) > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    QVariant value = fromPlistNode(root);
    // The tree can go now because fromPlistNode copied the strings and data out of it.
    plist_free(root);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

std::optional<QVariant> readPropertyListFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readPropertyList(f.readAll());
}

// Reads integers, reals and decimal text as a signed number, and gives nothing for other types,
// booleans included. Reals lose their fraction towards zero: 4096.9 gives 4096 and -0.5 gives 0.
std::optional<qint64> intValue(const QVariant& value) {
    if (!value.isValid())
        return std::nullopt;
    if (isInteger(value)) {
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value.toLongLong();
    }
    if (isReal(value)) {
        const double d = std::trunc(value.toDouble());
        // The upper bound is exclusive because 2^63 is exact as a double but one too large for
        // qint64, while -2^63 still fits. Casting a value outside this range would be undefined.
        if (!std::isfinite(d) || d < -9.223372036854775808e18 || d >= 9.223372036854775808e18)
            return std::nullopt;
        return qint64(d);
    }
    if (isText(value)) {
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        const QString text = value.toString();
        // The pattern is checked first because toLongLong would also take text with blanks in
        // front, such as " 12". Digits that match but overflow are caught by `ok`.
        if (!decimal.match(text).hasMatch())
            return std::nullopt;
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

// The unsigned counterpart of intValue, used for disk sizes. Negative input gives nothing instead
// of wrapping round to a huge size.
std::optional<quint64> uintValue(const QVariant& value) {
    if (!value.isValid())
        return std::nullopt;
    if (isInteger(value)) {
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt)
            return value.toULongLong();
        const qint64 n = value.toLongLong();
        return n < 0 ? std::nullopt : std::optional<quint64>(quint64(n));
    }
    if (isReal(value)) {
        const double d = value.toDouble();
        // The sign is tested before the fraction is cut, so -0.5 gives nothing here although
        // intValue reads it as 0.
        if (std::isnan(d) || d < 0)
            return std::nullopt;
        const double whole = std::trunc(d);
        if (!std::isfinite(whole) || whole >= 1.8446744073709551616e19)
            return std::nullopt;
        return quint64(whole);
    }
    if (isText(value)) {
        static const QRegularExpression decimal(QStringLiteral("^\\+?[0-9]+$"));
        QString text = value.toString();
        if (!decimal.match(text).hasMatch())
            return std::nullopt;
        if (text.startsWith(QLatin1Char('+')))
            text.remove(0, 1);
        bool ok = false;
        const quint64 n = text.toULongLong(&ok);
        return ok ? std::optional<quint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

// Numbers count as true when they are not zero, so the integer 2 is true. Text must be one of the
// listed words in any case, so the text "2" gives nothing and the caller's default applies.
std::optional<bool> boolString(const QVariant& value) {
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isInteger(value))
        return value.toULongLong() != 0;
    if (isReal(value))
        return value.toDouble() != 0.0;
    if (isText(value)) {
        const QString t = trimmedText(value.toString()).toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") ||
            t == QLatin1String("y"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no") ||
            t == QLatin1String("n"))
            return false;
    }
    return std::nullopt;
}

std::optional<ParsedVolumeConfig> parseVolumeConfig(const QVariant& plist, const QString& fileName) {
    if (plist.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap root = plist.toMap();
    // The "config" dictionary is the one level that must exist. Every level below it may be
    // missing and is then replaced by defaults or empty lists.
    if (root.value(QStringLiteral("config")).typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap config = root.value(QStringLiteral("config")).toMap();
    const QVariantMap properties = dictionary(config, QStringLiteral("_properties"));

    ParsedVolumeConfig parsed;
    const QVariant name = properties.value(QStringLiteral("name"));
    // The file name is used only when the name is missing or not text: "media.v2.cfgp" then gives
    // "media.v2". A name that is text but blank does not fall back to it; the configuration is
    // rejected below.
    parsed.name = isText(name) ? trimmedText(name.toString()) : QFileInfo(fileName).completeBaseName();
    if (parsed.name.isEmpty())
        return std::nullopt;
    // The default replaces only a value that cannot be read; a readable 0 stays 0.
    parsed.blockSize = intValue(properties.value(QStringLiteral("fsBlockSize"))).value_or(kDefaultBlockSize);

    const QVariantMap globals = dictionary(config, QStringLiteral("globals"));
    // These three flags count as on unless the file clearly turns them off, whereas the pool flags
    // further down count as off unless set.
    parsed.aclsEnabled = boolString(globals.value(QStringLiteral("enforceAcls"))).value_or(true);
    parsed.caseInsensitive = boolString(globals.value(QStringLiteral("caseInsensitive"))).value_or(true);
    parsed.spotlightEnabled = boolString(globals.value(QStringLiteral("enableSpotlight"))).value_or(true);

    // Bytes per disk type name, built before the stripe groups because their disks refer to a type
    // by name. A type without a usable sector count is left out, which makes the size of its disks
    // unknown rather than zero.
    QHash<QString, quint64> catalogue;
    const auto types = dictionaryList(dictionary(config, QStringLiteral("diskTypes")), QStringLiteral("_elements"));
    for (const QVariantMap& element : types.value_or(QList<QVariantMap>())) {
        const QVariantMap p = dictionary(element, QStringLiteral("_properties"));
        const QVariant typeName = p.value(QStringLiteral("typeName"));
        if (!isText(typeName))
            continue;
        const quint64 sectors = uintValue(p.value(QStringLiteral("sectors"))).value_or(0);
        quint64 sectorSize = uintValue(p.value(QStringLiteral("sectorSize"))).value_or(512);
        // Keeps the division in the overflow check below from dividing by zero.
        if (sectorSize == 0)
            sectorSize = 1;
        if (sectors == 0)
            continue;
        if (sectors > std::numeric_limits<quint64>::max() / sectorSize)
            continue; // not representable: left out
        // For example, 7814037168 sectors of 512 bytes give 4000787030016 bytes. A later type of
        // the same name replaces the earlier one.
        catalogue.insert(typeName.toString(), sectors * sectorSize);
    }

    const auto groups = dictionaryList(dictionary(config, QStringLiteral("stripeGroups")), QStringLiteral("_elements"));
    for (const QVariantMap& group : groups.value_or(QList<QVariantMap>())) {
        const QVariantMap p = dictionary(group, QStringLiteral("_properties"));
        ParsedStripeGroup pool;
        const QVariant poolName = p.value(QStringLiteral("name"));
        pool.name = isText(poolName) ? trimmedText(poolName.toString()) : QStringLiteral("Pool");
        pool.metadata = boolString(p.value(QStringLiteral("metadata"))).value_or(false);
        pool.journal = boolString(p.value(QStringLiteral("journal"))).value_or(false);
        pool.userdata = boolString(p.value(QStringLiteral("userdata"))).value_or(false);
        pool.stripeBreadth = intValue(p.value(QStringLiteral("stripeBreadth"))).value_or(kDefaultStripeBreadth);
        // The disks sit directly in the group's dictionary, beside "_properties" and not inside
        // it.
        for (const QVariantMap& disk : dictionaryList(group, QStringLiteral("disks")).value_or(QList<QVariantMap>())) {
            const QVariantMap dp = dictionary(disk, QStringLiteral("_properties"));
            const QVariant labelValue = dp.value(QStringLiteral("diskLabel"));
            if (!isText(labelValue))
                continue;
            const QString label = trimmedText(labelValue.toString());
            if (label.isEmpty())
                continue;
            // The label is kept even when its disk type is unknown, so the pool can still be
            // matched to a discovered LUN. Only the size is then missing from diskSizes.
            pool.diskLabels << label;
            const QVariant type = dp.value(QStringLiteral("diskType"));
            // The type name is compared exactly as stored, untrimmed on both sides, unlike the
            // label.
            if (isText(type) && catalogue.contains(type.toString()))
                pool.diskSizes.insert(label, catalogue.value(type.toString()));
        }
        parsed.pools << pool;
    }
    return parsed;
}

std::optional<ParsedVolumeConfig> parseVolumeConfig(const QString& path) {
    const std::optional<QVariant> plist = readPropertyListFile(path);
    if (!plist)
        return std::nullopt;
    return parseVolumeConfig(*plist, QFileInfo(path).fileName());
}

// listFolder maps the platform path itself, so it gets `directory`, while the files are opened
// under the mapped `folder`. Files that do not parse are skipped without stopping the rest.
QList<ParsedVolumeConfig> loadVolumeConfigs(const QString& directory) {
    QList<ParsedVolumeConfig> configs;
    const QString folder = Platform::systemPath(directory);
    for (const QString& entry : listFolder(directory)) {
        if (!entry.toLower().endsWith(QLatin1String(".cfgp")))
            continue;
        if (auto parsed = parseVolumeConfig(folder + QLatin1Char('/') + entry))
            configs << *parsed;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names are compared without regard to case. The stable sort leaves configurations whose names
    // compare equal in the order the folder listed them.
    std::stable_sort(configs.begin(), configs.end(), [&](const ParsedVolumeConfig& a, const ParsedVolumeConfig& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return configs;
}

QList<XsanVolume> ensureVolumesFromConfigs(const QList<XsanVolume>& volumes, const ToolRunner& run) {
    const QString host = scutilHostName(run);
    QList<XsanVolume> out = volumes;
    for (const ParsedVolumeConfig& config : loadVolumeConfigs(kXsanFolder)) {
        // Looks in `out` and not in `volumes`, so a second configuration with the same name does
        // not add the volume twice. The comparison is case-sensitive, although the sorting is not.
        const bool present =
            std::any_of(out.begin(), out.end(), [&](const XsanVolume& v) { return v.name == config.name; });
        if (present)
            continue;
        XsanVolume v;
        v.id = stableID(QStringLiteral("volume:") + config.name);
        v.name = config.name;
        v.state = VolumeState::stopped;
        v.volumeType = QStringLiteral("Xsan");
        v.ownerMDC = host;
        v.blockSize = config.blockSize;
        v.allocationStrategy = AllocationStrategy::roundRobin;
        v.spotlightEnabled = config.spotlightEnabled;
        v.aclsEnabled = config.aclsEnabled;
        v.caseInsensitive = config.caseInsensitive;
        out << v;
    }
    return out;
}

void applyVolumeConfigMembership(QList<XsanVolume>& volumes, QList<XsanLUN>& luns) {
    applyVolumeConfigMembership(volumes, luns, loadVolumeConfigs(kXsanFolder));
}

// Works in two passes: the first builds each volume's pools and notes which pool claims each
// label, the second writes those claims into the LUNs. Without configurations nothing is touched,
// so existing pools and assignments stay.
void applyVolumeConfigMembership(QList<XsanVolume>& volumes, QList<XsanLUN>& luns,
                                 const QList<ParsedVolumeConfig>& configs) {
    if (configs.isEmpty())
        return;
    // Holds pointers into `luns`, so that list must not change while they are in use; the loop
    // that writes to the LUNs comes after their last use. When two LUNs share a label, the first
    // one stands for it.
    QHash<QString, const XsanLUN*> byLabel;
    for (const XsanLUN& lun : std::as_const(luns))
        if (lun.isLabeled && !byLabel.contains(lun.label))
            byLabel.insert(lun.label, &lun);

    // Volume and pool name by LUN label. A label listed more than once ends up with the last pool
    // that lists it, since each insert replaces the one before.
    QHash<QString, std::pair<QString, QString>> assignments;
    for (const ParsedVolumeConfig& config : configs) {
        auto volume =
            std::find_if(volumes.begin(), volumes.end(), [&](const XsanVolume& v) { return v.name == config.name; });
        // A configuration without a listed volume is skipped whole, so its labels are not assigned
        // either.
        if (volume == volumes.end())
            continue;
        QList<StoragePool> pools;
        for (const ParsedStripeGroup& group : config.pools) {
            StoragePool pool;
            pool.id = stableID(QStringLiteral("pool:") + volume->name + QLatin1Char(':') + group.name);
            pool.name = group.name;
            pool.affinityTag = group.name;
            pool.stripeBreadth = group.stripeBreadth;
            // The first flag that is set decides, in this order: a group marked for both metadata
            // and journal becomes "metadata", and one with no flag becomes "storage".
            pool.useFor = group.metadata   ? QStringLiteral("metadata")
                          : group.journal  ? QStringLiteral("journal")
                          : group.userdata ? QStringLiteral("data")
                                           : QStringLiteral("storage");
            quint64 lunCapacity = 0;
            for (const QString& label : group.diskLabels) {
                if (const XsanLUN* lun = byLabel.value(label)) {
                    pool.lunIDs << lun->id;
                    lunCapacity = saturatingAdd(lunCapacity, lun->size);
                }
            }
            // The configured sizes count only when the discovered LUNs add up to nothing. With
            // labels A and B of 4 TB each and only A discovered, the capacity is 4 TB, as B's
            // configured size is not added; with neither discovered, both configured sizes are
            // added up.
            if (lunCapacity == 0)
                for (const QString& label : group.diskLabels)
                    lunCapacity = saturatingAdd(lunCapacity, group.diskSizes.value(label, 0));
            pool.capacity = lunCapacity;
            pool.used = 0;
            pools << pool;
            // Labels are noted whether or not a LUN was found for them; the ones without a LUN
            // simply match nothing in the last loop.
            for (const QString& label : group.diskLabels)
                assignments.insert(label, {config.name, group.name});
        }
        // The pools are replaced as a whole, so any the volume had before are gone, even when the
        // configuration lists none.
        volume->pools = pools;
        volume->blockSize = config.blockSize;
        volume->aclsEnabled = config.aclsEnabled;
        volume->caseInsensitive = config.caseInsensitive;
        volume->spotlightEnabled = config.spotlightEnabled;
    }
    for (XsanLUN& lun : luns) {
        if (!lun.isLabeled)
            continue;
        const auto it = assignments.constFind(lun.label);
        // A LUN that no applied configuration lists keeps the volume and pool names it came with;
        // they are not cleared.
        if (it == assignments.constEnd())
            continue;
        lun.volumeName = it->first;
        lun.poolName = it->second;
    }
}

} // namespace SystemDiscovery
