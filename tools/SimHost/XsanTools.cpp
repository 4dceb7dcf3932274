// Stand-ins of the Xsan command layer (cvlabel, slapconfig) and their part of a laid-out root.
//
// State files (ROOT/.simhost/state/):
//   cvlabel.json      {"luns": [{"disk": N, "label", "sectors", "sectorSize", "vendor", "product", "revision",
//                     "serial", "configLabel"}]}; the disk is /dev/rdiskN (or /dev/diskN); configLabel is the
//                     label a volume configuration knows the disk by, empty for a disk no volume used
//   slapconfig.json   {"style": "Open Directory master" | "Open Directory replica" | "standalone"}
//   xsanvolumes.json  {"<volume>": {"started": bool}}; a volume is mounted when mounts.json lists
//                     "/Volumes/<volume>"
#include "Layout.h"
#include "SimHost.h"
#include "Tools.h"

#include <QJsonArray>
#include <QJsonObject>

namespace SimHost {

void appendCvlabelTool(QList<ToolSpec>& list);    // CvlabelTool.cpp
void appendSlapconfigTool(QList<ToolSpec>& list); // SlapconfigTool.cpp

void appendXsanTools(QList<ToolSpec>& list) {
    appendCvlabelTool(list);
    appendSlapconfigTool(list);
}

namespace {

QJsonObject disk(int number, const char* label, double sectors, int sectorSize, const char* vendor, const char* product,
                 const char* revision, const char* serial, const char* configLabel) {
    return {{QStringLiteral("disk"), number},
            {QStringLiteral("label"), QString::fromLatin1(label)},
            {QStringLiteral("sectors"), sectors},
            {QStringLiteral("sectorSize"), sectorSize},
            {QStringLiteral("vendor"), QString::fromLatin1(vendor)},
            {QStringLiteral("product"), QString::fromLatin1(product)},
            {QStringLiteral("revision"), QString::fromLatin1(revision)},
            {QStringLiteral("serial"), QString::fromLatin1(serial)},
            {QStringLiteral("configLabel"), QString::fromLatin1(configLabel)}};
}

void writeState(const LayoutContext& ctx, const QString& name, const QJsonDocument& doc) {
    ctx.write(QStringLiteral("/.simhost/state/") + name, doc.toJson(QJsonDocument::Indented));
}

} // namespace

void layoutXsan(const LayoutContext& ctx) {
    if (!ctx.hasXsan())
        return;
    QJsonArray luns;
    if (ctx.demo()) {
        // The demo SAN: Media on three LUNs, Archive on two, of which the data LUN carries an old label that
        // Archive's configuration no longer expects; a free labelled spare and two blank disks.
        luns << disk(2, "Media_MD", 1953125000, 512, "HGST", "HUS726T4TALA6L4", "VKGN", "V6J3K1LP", "Media_MD")
             << disk(3, "Media_D1", 2929687500, 4096, "Promise", "VTrak E5800f", "1112", "49534520V1A01", "Media_D1")
             << disk(4, "Media_D2", 2929687500, 4096, "Promise", "VTrak E5800f", "1112", "49534520V1A02", "Media_D2")
             << disk(5, "Archive_MD", 1953125000, 512, "HGST", "HUS726T4TALA6L4", "VKGN", "V6J3K9QT", "Archive_MD")
             << disk(6, "Archive_D1_old", 3906250000, 4096, "Promise", "VTrak J5800", "0940", "49534520A1B01",
                     "Archive_D1")
             << disk(7, "Spare_01", 2929687500, 4096, "Promise", "VTrak E5800f", "1112", "49534520V1A03", "")
             << disk(8, "", 7814037168, 512, "SEAGATE", "ST4000NM0023", "0004", "Z1Z0K3QW", "")
             << disk(9, "", 7814037168, 512, "SEAGATE", "ST4000NM0023", "0004", "Z1Z0K4RA", "");
    } else if (ctx.profile == QLatin1String("bare")) {
        luns << disk(2, "", 7814037168, 512, "SEAGATE", "ST4000NM0023", "0004", "Z1Z0M1AA", "")
             << disk(3, "", 7814037168, 512, "SEAGATE", "ST4000NM0023", "0004", "Z1Z0M1AB", "");
    }
    writeState(ctx, QStringLiteral("cvlabel.json"), QJsonDocument(QJsonObject{{QStringLiteral("luns"), luns}}));

    writeState(ctx, QStringLiteral("slapconfig.json"),
               QJsonDocument(QJsonObject{{QStringLiteral("style"), ctx.demo() ? QStringLiteral("Open Directory master")
                                                                              : QStringLiteral("standalone")}}));

    QJsonObject volumes;
    if (ctx.demo()) {
        volumes.insert(QStringLiteral("Media"), QJsonObject{{QStringLiteral("started"), true}});
        volumes.insert(QStringLiteral("Archive"), QJsonObject{{QStringLiteral("started"), true}});
    }
    writeState(ctx, QStringLiteral("xsanvolumes.json"), QJsonDocument(volumes));
}

} // namespace SimHost
