// Xsan's per-volume configuration files (".cfgp"): parsing them, adding the configured volumes that are not
// mounted, and giving volumes their pools and LUNs their volume and pool.
#pragma once

#include "Models/StorageModel.h"
#include "Services/SystemDiscoveryRunner.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace SystemDiscovery {

struct ParsedStripeGroup {
    QString name;
    bool metadata = false;
    bool journal = false;
    bool userdata = false;
    qint64 stripeBreadth = 0;
    QStringList diskLabels;            // file order, duplicates included
    QHash<QString, quint64> diskSizes; // bytes per label whose disk type is known

    bool operator==(const ParsedStripeGroup&) const = default;
};

struct ParsedVolumeConfig {
    QString name;
    qint64 blockSize = 0;
    bool aclsEnabled = true;
    bool caseInsensitive = true;
    bool spotlightEnabled = true;
    QList<ParsedStripeGroup> pools;

    bool operator==(const ParsedVolumeConfig&) const = default;
};

// Property-list values as read by readPropertyList (an invalid QVariant is an absent value).
std::optional<qint64> intValue(const QVariant& value);
std::optional<bool> boolString(const QVariant& value);
std::optional<quint64> uintValue(const QVariant& value);

// Absent when the file is not a usable configuration.
std::optional<ParsedVolumeConfig> parseVolumeConfig(const QString& path);
// Same, over a parsed property list; `fileName` names the volume when the file does not.
std::optional<ParsedVolumeConfig> parseVolumeConfig(const QVariant& plist, const QString& fileName);
// Every usable ".cfgp" file of the folder (a platform path), sorted by volume name.
QList<ParsedVolumeConfig> loadVolumeConfigs(const QString& directory);

// The given volumes followed by one stopped volume per configuration not among them.
QList<XsanVolume> ensureVolumesFromConfigs(const QList<XsanVolume>& volumes, const ToolRunner& run = hostToolRunner());
// Pools, block size and flags from the configurations; each labelled LUN gets the volume and pool that list it.
void applyVolumeConfigMembership(QList<XsanVolume>& volumes, QList<XsanLUN>& luns);
// The same with the configurations given (what the two above read from Xsan's folder).
void applyVolumeConfigMembership(QList<XsanVolume>& volumes, QList<XsanLUN>& luns,
                                 const QList<ParsedVolumeConfig>& configs);

// A property list (XML or binary) as QVariant: dictionaries as QVariantMap, arrays as QVariantList,
// integers as qint64, reals as double; absent when the bytes are not a property list.
std::optional<QVariant> readPropertyList(const QByteArray& bytes);
// The whole file read as a property list; absent when it cannot be read or parsed.
std::optional<QVariant> readPropertyListFile(const QString& path);

} // namespace SystemDiscovery
