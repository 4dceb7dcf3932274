/*
 * Adds or strips the system root as a plain text prefix, without touching the file system.
 */
#include "Platform/SystemRoot.h"

#include <QByteArray>
#include <QtGlobal>

namespace Platform {

QString systemRoot() {
    QString root = QString::fromLocal8Bit(qgetenv("TOLVANE_SYSROOT"));
    // A root of "/" ends up empty here, which turns mapping off.
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

QString systemPath(const QString& absolutePath) {
    const QString root = systemRoot();
    if (root.isEmpty() || !absolutePath.startsWith(QLatin1Char('/')))
        return absolutePath;
    // The added slash keeps siblings apart: with root "/tmp/r", "/tmp/r2/x" is not yet mapped.
    if (absolutePath == root || absolutePath.startsWith(root + QLatin1Char('/')))
        return absolutePath;
    return root + absolutePath;
}

QString unmappedPath(const QString& path) {
    const QString root = systemRoot();
    if (root.isEmpty())
        return path;
    if (path == root)
        return QStringLiteral("/");
    if (path.startsWith(root + QLatin1Char('/')))
        return path.mid(root.size());
    return path;
}

} // namespace Platform
