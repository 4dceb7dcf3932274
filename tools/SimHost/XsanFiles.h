// The property lists of Xsan and the directory that both `simhost layout` and the stand-ins write.
#pragma once

#include "PlistXml.h"

#include <QMap>

namespace SimHost {

// One LUN of a storage pool: its disk label and the name of its disk type.
struct ConfigDisk {
    QString label;
    QString type;
};

struct ConfigStripeGroup {
    PlistXml::Entries properties;
    QList<ConfigDisk> disks;
};

// A volume configuration (NAME.cfgp): the file system's properties and globals, its disk types and its stripe
// groups, each list element's fields under "_properties" as Xsan writes them.
QByteArray volumeConfigDocument(const PlistXml::Entries& properties, const PlistXml::Entries& globals,
                                const QList<PlistXml::Entries>& diskTypes,
                                const QList<ConfigStripeGroup>& stripeGroups);
// The disk labels the volume configurations in Xsan's folder under `root` list, each with its volume's name.
QMap<QString, QString> configuredDiskLabels(const QString& root);
// Xsan's config.plist on a running metadata controller.
QByteArray controllerConfigDocument(const QString& san, const QString& configURL);
// The LDAPv3 configuration of a directory node served over LDAPS by `host`.
QByteArray ldapNodeConfigDocument(const QString& host);

} // namespace SimHost
