// The xsanctl stand-in: one dispatch over its verbs; each area adds the verbs its operations need.
#include "SimHost.h"
#include "Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QThread>
#include <QXmlStreamReader>

namespace SimHost {

namespace {

QString profileOf(const Call& call) {
    return readTextFile(call.root + QStringLiteral("/.simhost/profile")).trimmed();
}

// The top-level text values of an XML property list (enough for Xsan's config.plist); empty when the file
// is missing or is not an XML property list.
QMap<QString, QString> readPlistStrings(const QString& path) {
    QMap<QString, QString> values;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return values;
    QXmlStreamReader xml(&f);
    int depth = 0;
    QString key;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const auto name = xml.name();
            // depth 1 plist, 2 dict, 3 its keys and values
            if (depth == 3 && name == QLatin1String("key"))
                key = xml.readElementText(), --depth;
            else if (depth == 3 && name == QLatin1String("string"))
                values.insert(key, xml.readElementText()), --depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return xml.hasError() ? QMap<QString, QString>() : values;
}

// "listSan": the SANs this Mac knows, from Xsan's own config.plist.
int listSan(Call& call) {
    if (profileOf(call) == QLatin1String("broken")) {
        call.out(QStringLiteral("xsanctl: waiting for the SAN configuration service...\n"));
        QThread::sleep(30); // outlives the caller's limit
        return 1;
    }
    const QMap<QString, QString> config =
        readPlistStrings(call.rootPath(QStringLiteral("/Library/Preferences/Xsan/config.plist")));
    const QString name = config.value(QStringLiteral("sanName")).trimmed();
    if (name.isEmpty()) {
        call.out(QStringLiteral("No existing SAN found on this computer.\n"));
        return 0;
    }
    const QString role = config.value(QStringLiteral("role")).toUpper().contains(QLatin1String("CONTROLLER"))
                             ? QStringLiteral("metadata controller")
                             : QStringLiteral("client");
    call.out(QStringLiteral("List of SANs:\n%1 (this computer is a %2)\n").arg(name, role));
    return 0;
}

int version(Call& call) {
    if (profileOf(call) == QLatin1String("broken")) {
        call.outBytes(QByteArray("xsanctl \xff\xfe version 6.\xc0\n"));
        return 0;
    }
    call.out(QStringLiteral("xsanctl version 6.0 (Xsan 6.0, build 6A118)\n"));
    return 0;
}

// "list" (root only): each configured volume with whether it is started and mounted here. Volumes come from
// the ".cfgp" files; started from state/xsanvolumes.json; mounted when state/mounts.json lists
// "/Volumes/<name>".
int list(Call& call) {
    if (!call.privileged) {
        call.err(QStringLiteral("xsanctl: this command requires authorization; run it as root\n"));
        return 1;
    }
    const QJsonObject started = loadState(call, QStringLiteral("xsanvolumes.json")).object();
    QSet<QString> mounted;
    for (const QJsonValue& v : loadState(call, QStringLiteral("mounts.json")).array())
        mounted.insert(v.toObject().value(QStringLiteral("mountPoint")).toString());
    const QDir dir(call.rootPath(QStringLiteral("/Library/Preferences/Xsan")));
    QString out = QStringLiteral("Volumes:\n");
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (file.suffix().toLower() != QLatin1String("cfgp"))
            continue;
        const QString name = file.completeBaseName();
        const bool isStarted = started.value(name).toObject().value(QStringLiteral("started")).toBool();
        const bool isMounted = mounted.contains(QStringLiteral("/Volumes/") + name);
        out += name + QStringLiteral(" - ") +
               (!isStarted  ? QStringLiteral("not mounted (stopped)")
                : isMounted ? QStringLiteral("mounted")
                            : QStringLiteral("started, not mounted")) +
               QLatin1Char('\n');
    }
    call.out(out);
    return 0;
}

// Verb name to handler. Add a row per verb; handlers of other areas may live in their own tool file
// (declared in Tools.h).
const QMap<QString, std::function<int(Call&)>>& verbs() {
    static const QMap<QString, std::function<int(Call&)>> table{
        {QStringLiteral("list"), list},
        {QStringLiteral("listSan"), listSan},
        {QStringLiteral("version"), version},
    };
    return table;
}

int runXsanctl(Call& call) {
    if (call.args.isEmpty()) {
        call.err(QStringLiteral("usage: xsanctl <command> [options]\n"));
        return 64;
    }
    if (const auto it = verbs().find(call.args.first()); it != verbs().end())
        return it.value()(call);
    if (const auto it = xsanctlWriteVerbs().find(call.args.first()); it != xsanctlWriteVerbs().end())
        return it.value()(call);
    call.err(QStringLiteral("xsanctl: unknown command '%1'\n").arg(call.args.first()));
    return 64;
}

} // namespace

void appendXsanctlTool(QList<ToolSpec>& list) {
    ToolSpec spec;
    spec.name = QStringLiteral("xsanctl");
    spec.paths = {QStringLiteral("/usr/sbin/xsanctl")};
    spec.xsanTool = true;
    spec.run = runXsanctl;
    // SAN creation and joining take passwords as arguments; sudo's line reuses this mask.
    spec.mask = [](const Call&, JournalView& view) { maskPasswordOptions(view.argv); };
    list << spec;
}

} // namespace SimHost
