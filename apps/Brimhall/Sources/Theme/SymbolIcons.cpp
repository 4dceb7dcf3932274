#include "Theme/SymbolIcons.h"

#include "Theme/SystemColors.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QSvgRenderer>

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
        {"link", {"insert-link", "emblem-symbolic-link"}},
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

// Folders of the theme whose icons are single-colour line drawings; the large sizes are full-colour pictures that
// turn into solid blocks once tinted.
const QStringList& monochromeFolders() {
    static const QStringList folders = [] {
        QStringList out;
        const QStringList contexts = {
            QStringLiteral("actions"), QStringLiteral("devices"),    QStringLiteral("places"),
            QStringLiteral("status"),  QStringLiteral("emblems"),    QStringLiteral("mimetypes"),
            QStringLiteral("apps"),    QStringLiteral("categories"), QStringLiteral("preferences")};
        for (const char* size : {"22", "16", "24", "32"})
            for (const QString& context : contexts)
                out.append(context + QLatin1Char('/') + QLatin1String(size));
        return out;
    }();
    return folders;
}

// Where icon themes live: Qt's own list and the desktop's data folders (platforms without a desktop theme, such
// as offscreen, list only the embedded icons).
QStringList iconFolders() {
    QStringList paths = QIcon::themeSearchPaths();
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths.append(icons);
    }
    return paths;
}

// The single-colour drawing of a theme icon name, or empty when the themes have none.
QString monochromeFile(const QString& themeIcon) {
    static QHash<QString, QString> found;
    if (auto it = found.constFind(themeIcon); it != found.constEnd())
        return *it;
    QString result;
    QStringList themes = {QIcon::themeName(), QStringLiteral("breeze")};
    themes.removeDuplicates();
    for (const QString& base : iconFolders()) {
        for (const QString& theme : themes) {
            if (theme.isEmpty())
                continue;
            const QString root = base + QLatin1Char('/') + theme + QLatin1Char('/');
            if (!QFileInfo(root).isDir())
                continue;
            for (const QString& folder : monochromeFolders()) {
                const QString candidate = root + folder + QLatin1Char('/') + themeIcon + QStringLiteral(".svg");
                if (QFileInfo::exists(candidate)) {
                    result = candidate;
                    break;
                }
            }
            if (!result.isEmpty())
                break;
        }
        if (!result.isEmpty())
            break;
    }
    found.insert(themeIcon, result);
    return result;
}

// The symbols whose design is a filled badge with a mark cut out of it; the theme has only outlines of these.
enum class Badge { none, xmark, checkmark, dot };

Badge badgeOf(const QString& symbol) {
    if (symbol == QLatin1String("xmark.circle.fill") || symbol == QLatin1String("xmark.seal.fill"))
        return Badge::xmark;
    if (symbol == QLatin1String("checkmark.circle.fill") || symbol == QLatin1String("checkmark.seal.fill"))
        return Badge::checkmark;
    if (symbol == QLatin1String("largecircle.fill.circle"))
        return Badge::dot;
    return Badge::none;
}

// A disc in opaque black with its mark cleared, drawn into a square image of `side` pixels.
void drawBadge(QImage& image, Badge badge) {
    const qreal side = image.width();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(side * 0.06, side * 0.06, side * 0.88, side * 0.88);
    if (badge == Badge::dot) {
        p.setPen(QPen(Qt::black, side * 0.09));
        p.drawEllipse(disc.adjusted(side * 0.045, side * 0.045, -side * 0.045, -side * 0.045));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(disc.center(), side * 0.2, side * 0.2);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(disc);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    QPen mark(Qt::black, side * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    const QPointF c = disc.center();
    const qreal r = side * 0.19;
    if (badge == Badge::xmark) {
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
    } else {
        QPainterPath tick;
        tick.moveTo(c + QPointF(-r * 1.1, 0.05 * side));
        tick.lineTo(c + QPointF(-r * 0.25, r * 0.95));
        tick.lineTo(c + QPointF(r * 1.15, -r * 0.9));
        p.drawPath(tick);
    }
}

// The symbol's coverage as an image of `device` pixels square (black where opaque); null when nothing draws it.
QImage shape(const QString& symbol, int device) {
    QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (const Badge badge = badgeOf(symbol); badge != Badge::none) {
        drawBadge(image, badge);
        return image;
    }
    const auto it = table().constFind(symbol);
    if (it == table().constEnd())
        return {};
    for (const QString& name : *it) {
        const QString file = monochromeFile(name);
        if (file.isEmpty())
            continue;
        QFile svg(file);
        if (!svg.open(QIODevice::ReadOnly))
            continue;
        // The drawings take their colour from the desktop's scheme; any opaque colour serves as coverage here.
        QByteArray data = svg.readAll();
        data.replace("currentColor", "#000000");
        QSvgRenderer renderer(data);
        if (!renderer.isValid())
            continue;
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawings sit on a 16 or 22 grid; scale them whole into the square.
        QSizeF size = renderer.defaultSize();
        if (size.isEmpty())
            size = QSizeF(device, device);
        size.scale(device, device, Qt::KeepAspectRatio);
        renderer.render(&p,
                        QRectF((device - size.width()) / 2, (device - size.height()) / 2, size.width(), size.height()));
        return image;
    }
    return {};
}

QSet<QString>& missing() {
    static QSet<QString> names;
    return names;
}

} // namespace

void installThemeFallback() {
    QIcon::setThemeSearchPaths(iconFolders());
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

bool hasGlyph(const QString& symbol) {
    return !shape(symbol, 16).isNull();
}

QStringList missingSymbols() {
    QStringList names(missing().cbegin(), missing().cend());
    names.sort();
    return names;
}

QIcon icon(const QString& symbol) {
    return tintedIcon(symbol, 16, SystemColors::label());
}

QPixmap tinted(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    static QHash<QString, QPixmap> cache;
    const QString key = symbol + QLatin1Char('|') + QString::number(pixelSize) + QLatin1Char('|') +
                        QString::number(color.rgba(), 16) + QLatin1Char('|') + QString::number(devicePixelRatio);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap result;
    if (pixelSize > 0) {
        const int device = qMax(1, qRound(pixelSize * devicePixelRatio));
        QImage img = shape(symbol, device);
        if (img.isNull()) {
            missing().insert(symbol);
        } else {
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
