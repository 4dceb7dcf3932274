/*
 * Lays out a simulated system root in a folder named on the command line. layoutMain parses the
 * arguments into a LayoutContext, rejects bad ones before it touches the disk, and fills in a user
 * and password where none were given. It then makes the base folders and state, links the tools,
 * and hands the same context to one step per area. The context's helpers put the root in front of
 * each path they create, so the steps can name paths as the simulated system sees them.
 */
#include "Layout.h"
#include "SimHost.h"
#include "Tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace SimHost {

// The root is joined by plain concatenation, so the path must begin with a slash: with root
// /tmp/r, "/tmp" becomes /tmp/r/tmp.
bool LayoutContext::write(const QString& absolute, const QByteArray& bytes) const {
    return writeTextFile(path(absolute), bytes);
}

bool LayoutContext::mkdir(const QString& absolute) const {
    return QDir().mkpath(path(absolute));
}

// Only the link's own place is put under the root; the target is stored as given and so leads to
// the host's file. The old entry is removed first because QFile::link does not replace one, and a
// second layout would fail there.
bool LayoutContext::link(const QString& absolute, const QString& target) const {
    const QString at = path(absolute);
    QDir().mkpath(QFileInfo(at).absolutePath());
    QFile::remove(at);
    return QFile::link(target, at);
}

static QString currentUser() {
    // The effective user counts; USER is read only when the account database has no entry.
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

static QString randomPassword() {
    // Leaves out l, o, I, O, 0 and 1, which are easy to misread. The bound below is exclusive and
    // drops the closing NUL, so each index falls on a character.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < 12; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return out;
}

// Real tools that serve as they are.
static const char* const kRealTools[][2] = {
    {"/bin/bash", "/bin/bash"},
    {"/bin/sh", "/bin/sh"},
    {"/bin/cp", "/bin/cp"},
    {"/bin/mkdir", "/bin/mkdir"},
    {"/bin/rm", "/bin/rm"},
    {"/usr/bin/tail", "/usr/bin/tail"},
    {"/bin/cat", "/bin/cat"},
    {"/usr/bin/printf", "/usr/bin/printf"},
    {"/usr/bin/unzip", "/usr/bin/unzip"},
};

int layoutMain(const QStringList& args) {
    LayoutContext ctx;
    ctx.simhostBinary = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--password") && i + 1 < args.size())
            ctx.password = args[++i];
        else if (a == QLatin1String("--user") && i + 1 < args.size())
            ctx.user = args[++i];
        else if (a == QLatin1String("--profile") && i + 1 < args.size())
            ctx.profile = args[++i];
        else if (a == QLatin1String("--users") && i + 1 < args.size())
            ctx.directoryUsers = args[++i].toInt();
        else if (ctx.root.isEmpty())
            ctx.root = QDir(a).absolutePath();
        else {
            fprintf(stderr, "simhost layout: unexpected argument %s\n", qPrintable(a));
            return 2;
        }
    }
    if (ctx.root.isEmpty()) {
        fprintf(stderr,
                "usage: simhost layout DIR [--profile demo|bare|no-xsan|broken|large] [--users N] [--password PW] "
                "[--user NAME]\n");
        return 2;
    }
    static const QStringList profiles{QStringLiteral("demo"), QStringLiteral("bare"), QStringLiteral("no-xsan"),
                                      QStringLiteral("broken"), QStringLiteral("large")};
    if (!profiles.contains(ctx.profile)) {
        fprintf(stderr, "simhost layout: unknown profile %s\n", qPrintable(ctx.profile));
        return 2;
    }
    // Zero means the option was not given, and layoutLarge then takes its own count.
    if (ctx.directoryUsers != 0 && (!ctx.large() || ctx.directoryUsers < 1)) {
        fprintf(stderr, "simhost layout: --users takes a positive count and the large profile\n");
        return 2;
    }
    if (ctx.user.isEmpty())
        ctx.user = currentUser();
    if (ctx.password.isEmpty())
        ctx.password = randomPassword();

    shutdownMain(ctx.root); // laying out a root again first stops the jobs its launchctl started
    ctx.mkdir(QStringLiteral("/.simhost/state"));
    ctx.mkdir(QStringLiteral("/tmp"));
    ctx.mkdir(QStringLiteral("/Volumes"));
    // Qt's permissions use one hex digit each for owner, user, group and others; 7 is read, write
    // and execute.
    QFile::setPermissions(ctx.path(QStringLiteral("/tmp")), QFileDevice::Permissions(0x7777));
    QJsonObject admin{{QStringLiteral("user"), ctx.user}, {QStringLiteral("password"), ctx.password}};
    ctx.write(QStringLiteral("/.simhost/state/admin.json"), QJsonDocument(admin).toJson());
    ctx.write(QStringLiteral("/.simhost/profile"), ctx.profile.toUtf8() + '\n');

    for (const auto& real : kRealTools)
        if (QFileInfo::exists(QString::fromLatin1(real[1])))
            ctx.link(QString::fromLatin1(real[0]), QString::fromLatin1(real[1]));
    for (const ToolSpec& spec : tools()) {
        if (spec.xsanTool && !ctx.hasXsan())
            continue;
        for (const QString& p : spec.paths)
            ctx.link(p, ctx.simhostBinary);
    }

    layoutFoundation(ctx);
    layoutDiscovery(ctx);
    layoutDirectory(ctx);
    layoutXsan(ctx);
    layoutXsanWrite(ctx);
    layoutServices(ctx);
    if (ctx.large())
        layoutLarge(ctx);

    printf("root: %s\nadmin: %s\npassword: %s\n", qPrintable(ctx.root), qPrintable(ctx.user), qPrintable(ctx.password));
    return 0;
}

} // namespace SimHost
