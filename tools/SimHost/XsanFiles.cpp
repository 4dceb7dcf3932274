/*
 * Builds property lists for volumes, the controller and the directory node as nested PlistXml
 * values, and reads disk labels back out of volume configurations. The builders only return bytes,
 * so storing them is up to the caller. The reader scans the XML as a stream instead of rebuilding
 * the tree, so it depends on the "diskLabel" key that volumeConfigDocument writes and not on where
 * it is nested.
 */
#include "XsanFiles.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace SimHost {

namespace {

PlistXml element(const PlistXml::Entries& properties, PlistXml::Entries more = {}) {
    // Puts "_properties" ahead of extra entries such as a stripe group's "disks".
    more.prepend({QStringLiteral("_properties"), PlistXml::dict(properties)});
    return PlistXml::dict(std::move(more));
}

PlistXml elements(QList<PlistXml> items) {
    return PlistXml::dict({{QStringLiteral("_elements"), PlistXml::array(std::move(items))}});
}

} // namespace

QByteArray volumeConfigDocument(const PlistXml::Entries& properties, const PlistXml::Entries& globals,
                                const QList<PlistXml::Entries>& diskTypes,
                                const QList<ConfigStripeGroup>& stripeGroups) {
    QList<PlistXml> types;
    for (const PlistXml::Entries& type : diskTypes)
        types << element(type);
    QList<PlistXml> groups;
    for (const ConfigStripeGroup& group : stripeGroups) {
        QList<PlistXml> disks;
        for (const ConfigDisk& disk : group.disks)
            disks << element({{QStringLiteral("diskLabel"), PlistXml::text(disk.label)},
                              {QStringLiteral("diskType"), PlistXml::text(disk.type)}});
        // "disks" is a plain array inside the group, whereas diskTypes and stripeGroups each wrap
        // theirs in an "_elements" dictionary.
        groups << element(group.properties, {{QStringLiteral("disks"), PlistXml::array(disks)}});
    }
    const PlistXml config = PlistXml::dict({{QStringLiteral("_properties"), PlistXml::dict(properties)},
                                            {QStringLiteral("globals"), PlistXml::dict(globals)},
                                            {QStringLiteral("diskTypes"), elements(types)},
                                            {QStringLiteral("stripeGroups"), elements(groups)}});
    return PlistXml::dict({{QStringLiteral("config"), config}}).document();
}

QMap<QString, QString> configuredDiskLabels(const QString& root) {
    QMap<QString, QString> used;
    const QDir dir(root + QStringLiteral("/Library/Preferences/Xsan"));
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.cfgp")}, QDir::Files)) {
        QFile f(file.absoluteFilePath());
        // An unreadable configuration is skipped, so its labels are absent from the result while
        // the other files still count.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&f);
        bool labelNext = false;
        // atEnd() also turns true on a parse error, so a damaged file keeps the labels found
        // before the error.
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("key")) {
                // A plist key and its value are sibling elements, so the flag carries the match
                // over to the next start element. For
                // <key>diskLabel</key><string>Media_D1</string> in Media.cfgp, the key sets it and
                // the string then stores Media_D1 -> Media.
                labelNext = xml.readElementText() == QLatin1String("diskLabel");
            } else if (xml.name() == QLatin1String("string") && labelNext) {
                // insert() replaces an existing entry, so a label listed in two volumes ends up
                // with the one read last.
                used.insert(xml.readElementText().trimmed(), file.completeBaseName());
                labelNext = false;
            } else {
                // A value of another type ends the wait, so a later unrelated string isn't taken
                // for a label.
                labelNext = false;
            }
        }
    }
    return used;
}

QByteArray controllerConfigDocument(const QString& san, const QString& configURL) {
    return PlistXml::dict({{QStringLiteral("role"), PlistXml::text(QStringLiteral("CONTROLLER"))},
                           {QStringLiteral("sanConfigURLs"), PlistXml::array({PlistXml::text(configURL)})},
                           {QStringLiteral("sanName"), PlistXml::text(san)},
                           {QStringLiteral("sanState"), PlistXml::text(QStringLiteral("RUNNING"))}})
        .document();
}

QByteArray ldapNodeConfigDocument(const QString& host) {
    // 636 is the standard LDAPS port, so it belongs with useSSL being true.
    const PlistXml options = PlistXml::dict({{QStringLiteral("server"), PlistXml::text(host)},
                                             {QStringLiteral("useSSL"), PlistXml::flag(true)},
                                             {QStringLiteral("port"), PlistXml::integer(636)}});
    return PlistXml::dict({{QStringLiteral("description"), PlistXml::text(host)},
                           {QStringLiteral("node name"), PlistXml::text(QStringLiteral("/LDAPv3/") + host)},
                           {QStringLiteral("options"), options},
                           {QStringLiteral("template"), PlistXml::text(QStringLiteral("LDAPv3"))}})
        .document();
}

} // namespace SimHost
