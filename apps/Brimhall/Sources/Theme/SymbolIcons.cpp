/*
 * Turns symbol names into single-colour pictures. A request goes through tinted, which asks shape
 * for a black coverage image and then recolours it. Shape tries three sources in order: badges
 * drawn by code, a base symbol with a small mark in its corner, and SVG files found through the
 * name table. File lookups and finished pixmaps are cached in static maps without locks, so calls
 * belong on one thread. Symbols that nothing could draw are remembered by name for missingSymbols.
 */
#include "Theme/SymbolIcons.h"

#include "Theme/SystemColors.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QSvgRenderer>

#include <cmath>

namespace SymbolIcons {
namespace {

// Symbol name -> theme icon names, tried in order.
const QHash<QString, QStringList>& table() {
    // The order of the names matters: shape takes the first that has a usable line drawing,
    // themeName the first that the icon theme has. The filled circle and seal symbols are drawn by
    // code in shape, so their names here serve themeName only.
    static const QHash<QString, QStringList> t = {
        // Four outlined squares; "view-grid" is a faint field of dots.
        {"square.grid.2x2", {"homerun", "view-list-icons"}},
        {"list.bullet.rectangle", {"view-list-details", "view-list-text"}},
        {"externaldrive.fill", {"drive-harddisk", "drive-harddisk-symbolic"}},
        {"externaldrive", {"drive-harddisk", "drive-harddisk-symbolic"}},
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
        {"person.badge.plus", {"list-add-user", "user-group-new"}},
        {"folder", {"folder"}},
        {"folder.fill", {"folder"}},
        {"link", {"insert-link", "emblem-symbolic-link"}},
        {"network", {"network-wired", "network-workgroup"}},
        {"globe", {"globe", "preferences-desktop-locale"}},
        {"sparkles", {"tools-wizard", "help-about"}},
        {"slider.horizontal.3", {"configure", "settings-configure"}},
        {"wrench.and.screwdriver", {"tools", "tools-symbolic", "configure"}},
        {"plus", {"list-add"}},
        {"sidebar.trailing", {"view-right-new", "sidebar-show-right"}},
        {"bolt.fill", {"flashlight-on", "battery-charging"}},
        // The theme's "dialog-warning" is a speech bubble; these are the triangle.
        {"exclamationmark.triangle", {"data-warning", "emblem-warning"}},
        {"exclamationmark.triangle.fill", {"data-warning", "emblem-warning"}},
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
    // Built once, as 4 sizes times 9 contexts, which makes 36 relative folders such as
    // "actions/22".
    static const QStringList folders = [] {
        QStringList out;
        const QStringList contexts = {
            QStringLiteral("actions"), QStringLiteral("devices"),    QStringLiteral("places"),
            QStringLiteral("status"),  QStringLiteral("emblems"),    QStringLiteral("mimetypes"),
            QStringLiteral("apps"),    QStringLiteral("categories"), QStringLiteral("preferences")};
        // The size is the outer loop, so every context is tried at 22 before any at 16.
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
    // These are the defaults the desktop's base directory standard gives for an unset or empty
    // variable.
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString icons = dir + QStringLiteral("/icons");
        // Qt's own paths stay in front, and a folder already listed is not searched twice.
        if (!paths.contains(icons))
            paths.append(icons);
    }
    return paths;
}

// The single-colour drawing of a theme icon name, or empty when the themes have none.
QString monochromeFile(const QString& themeIcon) {
    // Names without a drawing are stored too, as an empty path, so that they do not search the
    // disk again. A theme changed while the program runs is therefore not noticed for names
    // already looked up.
    static QHash<QString, QString> found;
    if (auto it = found.constFind(themeIcon); it != found.constEnd())
        return *it;
    QString result;
    // The current theme comes before breeze, and removing duplicates saves a second search when
    // they are the same.
    QStringList themes = {QIcon::themeName(), QStringLiteral("breeze")};
    themes.removeDuplicates();
    // The base folder is the outer loop: breeze in an earlier folder wins over the current theme
    // in a later one.
    for (const QString& base : iconFolders()) {
        for (const QString& theme : themes) {
            if (theme.isEmpty())
                continue;
            const QString root = base + QLatin1Char('/') + theme + QLatin1Char('/');
            // One check here saves 36 file checks for a theme that is not installed under this
            // base.
            if (!QFileInfo(root).isDir())
                continue;
            for (const QString& folder : monochromeFolders()) {
                // For "list-add" this gives paths such as
                // /usr/share/icons/breeze/actions/22/list-add.svg.
                const QString candidate = root + folder + QLatin1Char('/') + themeIcon + QStringLiteral(".svg");
                if (QFileInfo::exists(candidate)) {
                    result = candidate;
                    break;
                }
            }
            // Leaves the theme loop once a file is found; the same check below leaves the folder
            // loop, so the first match stands.
            if (!result.isEmpty())
                break;
        }
        if (!result.isEmpty())
            break;
    }
    found.insert(themeIcon, result);
    return result;
}

// The symbols whose design is a filled badge with a mark cut out of it, or a mark the theme draws as something else
// (its "configure" is a pair of sliders); the theme has only outlines of these.
enum class Badge { none, xmark, checkmark, dot, gear };

// Marks drawn small in the lower trailing corner of a theme drawing, for the "<base>.badge.<mark>" symbols the
// theme has no drawing of.
enum class Corner { plus, checkmark, gear, key };

// A drawing made of two parts: shape draws the base by its own rules and then sets the mark into
// its corner.
struct Badged {
    QString base; // the symbol drawn whole
    Corner mark;
};

const QHash<QString, Badged>& badgedSymbols() {
    // Each base must be a symbol that shape can draw by itself. An entry that led back to itself,
    // directly or through others, would make shape call itself without end.
    static const QHash<QString, Badged> t = {
        {"externaldrive.badge.plus", {"externaldrive", Corner::plus}},
        {"externaldrive.fill.badge.checkmark", {"externaldrive", Corner::checkmark}},
        {"folder.badge.gearshape", {"folder", Corner::gear}},
        {"person.badge.key", {"person.fill", Corner::key}},
        {"person.badge.key.fill", {"person.fill", Corner::key}},
    };
    return t;
}

// Exact names only. Shape asks here first, so a symbol named below never reaches the theme's
// files.
Badge badgeOf(const QString& symbol) {
    if (symbol == QLatin1String("xmark.circle.fill") || symbol == QLatin1String("xmark.seal.fill"))
        return Badge::xmark;
    if (symbol == QLatin1String("checkmark.circle.fill") || symbol == QLatin1String("checkmark.seal.fill"))
        return Badge::checkmark;
    if (symbol == QLatin1String("largecircle.fill.circle"))
        return Badge::dot;
    if (symbol == QLatin1String("gearshape"))
        return Badge::gear;
    return Badge::none;
}

// A gear of eight teeth around a hole, centred on `c`, `radius` to the tips of its teeth.
QPainterPath gearPath(QPointF c, qreal radius) {
    constexpr int kTeeth = 8;
    constexpr qreal kPi = 3.14159265358979;
    QPainterPath gear;
    // The roots of the teeth lie at 74% of the radius.
    const qreal inner = radius * 0.74;
    for (int i = 0; i < kTeeth * 4; ++i) {
        // Each tooth: rise, top, fall, root; a quarter of the pitch each.
        const qreal angle = (i - 0.5) * 2 * kPi / (kTeeth * 4);
        // The 32 points are 11.25 degrees apart. Of the first four, 0 and 3 lie on the inner
        // circle and 1 and 2 on the outer, so the first tooth's top runs from about 5.6 to 16.9
        // degrees; the next begins 45 degrees on.
        const qreal r = (i % 4 == 1 || i % 4 == 2) ? radius : inner;
        const QPointF at = c + QPointF(std::cos(angle) * r, std::sin(angle) * r);
        if (i == 0)
            gear.moveTo(at);
        else
            gear.lineTo(at);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, radius * 0.32, radius * 0.32);
    // Subtracting leaves a real opening, so whatever lies behind shows through the hole.
    return gear.subtracted(hole);
}

// `mark` in opaque black, filling the square `box`.
void drawMark(QPainter& p, Corner mark, const QRectF& box) {
    const qreal side = box.width();
    const QPointF c = box.center();
    // At least one pixel wide, so that the mark does not fade away in small icons. The positions
    // below are fractions of the side, which lets the mark scale with its box.
    QPen pen(Qt::black, qMax(1.0, side * 0.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setBrush(Qt::NoBrush);
    switch (mark) {
    case Corner::plus:
        p.setPen(pen);
        // Each arm reaches 0.38 of the side and the round cap adds half the pen, 0.1, which stays
        // inside the half side of 0.5.
        p.drawLine(c - QPointF(side * 0.38, 0), c + QPointF(side * 0.38, 0));
        p.drawLine(c - QPointF(0, side * 0.38), c + QPointF(0, side * 0.38));
        break;
    case Corner::checkmark: {
        p.setPen(pen);
        QPainterPath tick;
        tick.moveTo(c + QPointF(-side * 0.38, 0));
        tick.lineTo(c + QPointF(-side * 0.1, side * 0.3));
        tick.lineTo(c + QPointF(side * 0.4, -side * 0.32));
        p.drawPath(tick);
        break;
    }
    case Corner::gear:
        // The gear is filled without an outline, since a pen would widen the teeth beyond the box
        // and narrow the hole.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(gearPath(c, side * 0.5));
        break;
    case Corner::key: {
        // A ring with a shaft and one bit, leaning up to the right.
        pen.setWidthF(qMax(1.0, side * 0.16));
        p.setPen(pen);
        const QPointF ring = box.topLeft() + QPointF(side * 0.3, side * 0.7);
        p.drawEllipse(ring, side * 0.2, side * 0.2);
        const QPointF tip = box.topLeft() + QPointF(side * 0.92, side * 0.08);
        // The shaft starts 0.15 right and 0.15 up from the ring's centre, a distance of about
        // 0.21. That is just at the ring's line of radius 0.2, so the hole stays open.
        p.drawLine(ring + QPointF(side * 0.15, -side * 0.15), tip);
        // The bit leaves the shaft a little behind the tip and runs down to the right, square to
        // the shaft.
        p.drawLine(tip + QPointF(-side * 0.2, side * 0.2), tip + QPointF(-side * 0.05, side * 0.35));
        break;
    }
    }
}

// A disc in opaque black with its mark cleared, drawn into a square image of `side` pixels.
void drawBadge(QImage& image, Badge badge) {
    // Expects a square image that is already transparent: only the width is read, and nothing is
    // erased first.
    const qreal side = image.width();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(side * 0.06, side * 0.06, side * 0.88, side * 0.88);
    if (badge == Badge::gear) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(gearPath(QPointF(side / 2, side / 2), side * 0.46));
        return;
    }
    if (badge == Badge::dot) {
        p.setPen(QPen(Qt::black, side * 0.09));
        // The outline is 0.09 of the side wide, so moving it in by half of that puts its outer
        // edge exactly on the disc's edge. No brush is set yet, which leaves the ring open.
        p.drawEllipse(disc.adjusted(side * 0.045, side * 0.045, -side * 0.045, -side * 0.045));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(disc.center(), side * 0.2, side * 0.2);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(disc);
    // From here on strokes erase instead of paint, so the disc has to be drawn before this. The
    // pen's colour no longer matters, only its opacity.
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
    // The drawn badges come before the table on purpose: several of these symbols have table
    // entries too, and those would otherwise give the theme's outline.
    if (const Badge badge = badgeOf(symbol); badge != Badge::none) {
        drawBadge(image, badge);
        return image;
    }
    if (const auto badged = badgedSymbols().constFind(symbol); badged != badgedSymbols().constEnd()) {
        // Draws the base at the same size, replacing the blank image. If the base cannot be drawn,
        // the whole symbol counts as missing rather than showing a lone mark.
        image = shape(badged->base, device);
        if (image.isNull())
            return image;
        // The base gives up its lower trailing corner, with a clear ring round the mark so the two do not merge.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The lower right quarter. In an image of 32 it starts at 16 and is 16 wide; the cleared
        // ellipse extends about 1.9 pixels beyond it on each side, and the mark's box is about 1.3
        // pixels smaller on each side.
        const QRectF corner(device * 0.5, device * 0.5, device * 0.5, device * 0.5);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(corner.adjusted(-device * 0.06, -device * 0.06, device * 0.06, device * 0.06));
        // Without going back to normal painting the mark would be erased as well.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawMark(p, badged->mark, corner.adjusted(device * 0.04, device * 0.04, -device * 0.04, -device * 0.04));
        return image;
    }
    const auto it = table().constFind(symbol);
    if (it == table().constEnd())
        return {};
    // A name with no file, an unreadable file or an invalid drawing passes on to the next name.
    // The painter is made only after these checks, so a failed try leaves the image blank for the
    // next one.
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
        // A drawing that states no size is stretched over the whole square.
        if (size.isEmpty())
            size = QSizeF(device, device);
        // The proportions are kept and the rest is split evenly: a 22 x 11 drawing in a square of
        // 32 becomes 32 x 16, placed 8 from the top.
        size.scale(device, device, Qt::KeepAspectRatio);
        renderer.render(&p,
                        QRectF((device - size.width()) / 2, (device - size.height()) / 2, size.width(), size.height()));
        return image;
    }
    // Reached when none of the names gave a drawing; the blank image is dropped, so callers can
    // tell this from a picture.
    return {};
}

// Filled by tinted and read by missingSymbols. Being a function's static, it is created on first
// use, whichever of the two comes first.
QSet<QString>& missing() {
    static QSet<QString> names;
    return names;
}

} // namespace

void installThemeFallback() {
    // Gives Qt's own theme lookup the same folders that monochromeFile searches. Call this before
    // the first symbol is drawn, because found paths are cached and depend on the theme name set
    // below.
    QIcon::setThemeSearchPaths(iconFolders());
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    const QString current = QIcon::themeName();
    // "hicolor" is the common base theme that others fall back to and normally lacks most action
    // icons, so it is treated like no theme. A real desktop theme is kept.
    if (current.isEmpty() || current == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
}

QString themeName(const QString& symbol) {
    const auto it = table().constFind(symbol);
    if (it == table().constEnd())
        return {};
    // When the theme has none of the names, the first one is returned all the same, so a name does
    // not prove that an icon exists. A symbol outside the table, such as "gearshape", gives an
    // empty string although shape can draw it.
    for (const QString& name : *it)
        if (QIcon::hasThemeIcon(name))
            return name;
    return it->value(0);
}

bool hasGlyph(const QString& symbol) {
    // Really draws the symbol at a small size and throws the image away. It bypasses the pixmap
    // cache and does not add to the missing names.
    return !shape(symbol, 16).isNull();
}

QStringList missingSymbols() {
    // Holds only symbols that tinted was asked for and could not draw, not every undrawable name.
    // Sorted because a hash set has no stable order.
    QStringList names(missing().cbegin(), missing().cend());
    names.sort();
    return names;
}

QIcon icon(const QString& symbol) {
    // The label colour is read at this call, so an icon kept over a change of appearance keeps its
    // old colour.
    return tintedIcon(symbol, 16, SystemColors::label());
}

QPixmap tinted(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    static QHash<QString, QPixmap> cache;
    // Everything that changes the pixels is in the key. The colour is written with its alpha, so a
    // dimmed tint does not share an entry with the full one.
    const QString key = symbol + QLatin1Char('|') + QString::number(pixelSize) + QLatin1Char('|') +
                        QString::number(color.rgba(), 16) + QLatin1Char('|') + QString::number(devicePixelRatio);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap result;
    // A size of zero or less gives a null pixmap without marking the symbol as missing.
    if (pixelSize > 0) {
        // The size is logical: 17 at a ratio of 1.5 is 25.5, drawn as 26 device pixels.
        const int device = qMax(1, qRound(pixelSize * devicePixelRatio));
        QImage img = shape(symbol, device);
        if (img.isNull()) {
            missing().insert(symbol);
        } else {
            QPainter p(&img);
            // Keeps the shape's coverage and replaces its black with the colour; a translucent
            // colour thins the coverage further.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), color);
            p.end();
            result = QPixmap::fromImage(img);
            result.setDevicePixelRatio(devicePixelRatio);
        }
    }
    if (cache.size() > 512)
        cache.clear();
    // Null results are stored as well, so an undrawable symbol is not searched for at each paint.
    cache.insert(key, result);
    return result;
}

QIcon tintedIcon(const QString& symbol, int pixelSize, const QColor& color, const QColor& disabledColor) {
    QIcon out;
    const QPixmap normal = tinted(symbol, pixelSize, color, 1.0);
    // An undrawable symbol gives an empty icon, on which callers can test isNull.
    if (normal.isNull())
        return out;
    out.addPixmap(normal, QIcon::Normal);
    QColor dim = disabledColor;
    // An invalid colour means the caller chose none: the normal colour at 35% of its own alpha is
    // used, so 0.8 becomes 0.28.
    if (!dim.isValid()) {
        dim = color;
        dim.setAlphaF(color.alphaF() * 0.35f);
    }
    out.addPixmap(tinted(symbol, pixelSize, dim, 1.0), QIcon::Disabled);
    const QPixmap hi = tinted(symbol, pixelSize * 2, color, 2.0);
    if (!hi.isNull())
        out.addPixmap(hi, QIcon::Normal);
    return out;
}

} // namespace SymbolIcons
