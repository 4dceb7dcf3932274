#include "Theme/SymbolIcons.h"

#include <QHash>
#include <QPainter>

namespace SymbolIcons {
namespace {

// Symbol name -> theme icon names, tried in order.
const QHash<QString, QStringList>& table() {
    static const QHash<QString, QStringList> t = {
        {"square.grid.2x2", {"view-grid", "view-app-grid-symbolic"}},
        {"list.bullet.rectangle", {"view-list-details", "view-list-text"}},
        {"externaldrive.fill.badge.checkmark", {"drive-harddisk", "drive-harddisk-symbolic"}},
        {"externaldrive.fill", {"drive-harddisk", "drive-harddisk-symbolic"}},
        {"externaldrive", {"drive-harddisk", "drive-harddisk-symbolic"}},
        {"externaldrive.badge.plus", {"list-add", "drive-harddisk"}},
        {"externaldrive.badge.timemachine", {"document-save-all", "document-save"}},
        {"gauge.with.dots.needle.33percent", {"speedometer", "chronometer"}},
        {"gauge.with.dots.needle.bottom.50percent", {"speedometer", "chronometer"}},
        {"internaldrive", {"drive-multidisk", "drive-harddisk"}},
        {"internaldrive.fill", {"drive-multidisk", "drive-harddisk"}},
        {"desktopcomputer", {"computer", "video-display"}},
        {"person.2.crop.square.stack", {"system-users", "user-group-properties"}},
        {"person.2", {"system-users"}},
        {"person.2.fill", {"system-users"}},
        {"person.3", {"system-users"}},
        {"person.3.fill", {"system-users"}},
        {"person.2.badge.key.fill", {"user-group-properties", "system-users"}},
        {"person.fill", {"im-user", "user-identity"}},
        {"person.crop.circle", {"user-identity", "im-user"}},
        {"person.crop.circle.fill", {"user-identity", "im-user"}},
        {"person.crop.circle.badge.questionmark", {"user-identity"}},
        {"person.badge.key", {"im-user", "user-identity"}},
        {"person.badge.key.fill", {"im-user", "user-identity"}},
        {"person.badge.plus", {"list-add-user", "user-group-new"}},
        {"folder.badge.gearshape", {"folder-network", "folder"}},
        {"folder", {"folder"}},
        {"folder.fill", {"folder"}},
        {"network", {"network-wired", "network-workgroup"}},
        {"globe", {"globe", "preferences-desktop-locale"}},
        {"sparkles", {"tools-wizard", "help-about"}},
        {"slider.horizontal.3", {"configure", "settings-configure"}},
        {"wrench.and.screwdriver", {"tools", "tools-symbolic", "configure"}},
        {"plus", {"list-add"}},
        {"gearshape", {"configure", "settings-configure"}},
        {"sidebar.trailing", {"view-right-new", "sidebar-show-right"}},
        {"bolt.fill", {"flashlight-on", "battery-charging"}},
        {"exclamationmark.triangle", {"dialog-warning", "data-warning"}},
        {"exclamationmark.triangle.fill", {"dialog-warning", "data-warning"}},
        {"checkmark.shield.fill", {"security-high", "emblem-checked"}},
        {"exclamationmark.shield", {"security-low", "security-medium"}},
        {"exclamationmark.shield.fill", {"security-low", "security-medium"}},
        {"checkmark.circle.fill", {"checkmark", "emblem-checked"}},
        {"checkmark.seal.fill", {"checkmark", "emblem-checked"}},
        {"xmark.circle.fill", {"dialog-cancel", "edit-delete"}},
        {"xmark.seal.fill", {"dialog-cancel", "edit-delete"}},
        {"cylinder.split.1x2.fill", {"server-database", "drive-multidisk"}},
        {"arrow.clockwise", {"view-refresh"}},
        {"arrow.triangle.2.circlepath", {"view-refresh"}},
        {"arrow.uturn.backward", {"edit-undo"}},
        {"arrow.down.doc", {"document-import"}},
        {"doc.badge.arrow.up", {"document-export"}},
        {"doc.text", {"text-plain", "document-new"}},
        {"square.and.arrow.down", {"document-save"}},
        {"square.stack.3d.up.fill", {"layer-visible-on", "view-list-tree"}},
        {"stop.fill", {"media-playback-stop"}},
        {"play.fill", {"media-playback-start"}},
        {"tag", {"tag"}},
        {"tag.fill", {"tag"}},
        {"trash", {"edit-delete"}},
        {"pencil", {"document-edit"}},
        {"lock.fill", {"object-locked"}},
        {"lock.open.fill", {"object-unlocked"}},
        {"lock.doc", {"document-encrypt"}},
        {"film.stack", {"folder-videos", "video-x-generic"}},
        {"ellipsis.circle", {"overflow-menu", "application-menu"}},
        {"chevron.down", {"arrow-down"}},
        {"chevron.right", {"arrow-right"}},
        {"chevron.up.chevron.down", {"arrow-down-double", "arrow-down"}},
        {"line.3.horizontal", {"application-menu", "open-menu"}},
        {"largecircle.fill.circle", {"radio", "checkbox"}},
    };
    return t;
}

} // namespace

void installThemeFallback() {
    // Platforms without a desktop theme (offscreen, minimal) search only the embedded icons.
    QStringList paths = QIcon::themeSearchPaths();
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
}

QString themeName(const QString& symbol) {
    const auto it = table().constFind(symbol);
    if (it == table().constEnd())
        return {};
    for (const QString& name : *it)
        if (QIcon::hasThemeIcon(name))
            return name;
    return it->value(0);
}

QIcon icon(const QString& symbol) {
    const auto it = table().constFind(symbol);
    if (it == table().constEnd())
        return {};
    for (const QString& name : *it) {
        QIcon i = QIcon::fromTheme(name);
        if (!i.isNull())
            return i;
    }
    return {};
}

QPixmap tinted(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    static QHash<QString, QPixmap> cache;
    const QString key = symbol + QLatin1Char('|') + QString::number(pixelSize) + QLatin1Char('|') +
                        QString::number(color.rgba(), 16) + QLatin1Char('|') + QString::number(devicePixelRatio);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const QIcon source = icon(symbol);
    QPixmap result;
    if (!source.isNull() && pixelSize > 0) {
        const int device = qMax(1, qRound(pixelSize * devicePixelRatio));
        QPixmap base = source.pixmap(QSize(device, device));
        if (!base.isNull()) {
            QImage img = base.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (img.size() != QSize(device, device))
                img = img.scaled(device, device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPainter p(&img);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), color);
            p.end();
            result = QPixmap::fromImage(img);
            result.setDevicePixelRatio(devicePixelRatio);
        }
    }
    if (cache.size() > 512)
        cache.clear();
    cache.insert(key, result);
    return result;
}

QIcon tintedIcon(const QString& symbol, int pixelSize, const QColor& color) {
    QIcon out;
    const QPixmap normal = tinted(symbol, pixelSize, color, 1.0);
    if (normal.isNull())
        return out;
    out.addPixmap(normal, QIcon::Normal);
    QColor dim = color;
    dim.setAlphaF(color.alphaF() * 0.35f);
    out.addPixmap(tinted(symbol, pixelSize, dim, 1.0), QIcon::Disabled);
    const QPixmap hi = tinted(symbol, pixelSize * 2, color, 2.0);
    if (!hi.isNull())
        out.addPixmap(hi, QIcon::Normal);
    return out;
}

} // namespace SymbolIcons
