/*
 * Finds an image by its name without extension, trying folders in a fixed order and returning the
 * first file that decodes. load() passes the standard roots to loadFrom(), which searches the
 * bundles and then the plain folders; when nothing matches, the result is std::nullopt.
 */
#include "Views/Components/ResourceImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

// Stays outside the namespaces, because Q_INIT_RESOURCE cannot be used inside one.
static void initBrimhallResources() {
    Q_INIT_RESOURCE(Brimhall);
}

namespace ResourceImage {
namespace {

const QString kEmbedded = QStringLiteral(":");
const QString kBundleName = QStringLiteral("Pellmark_Brimhall.bundle");

// A file that exists but cannot be decoded counts as missing.
std::optional<QImage> readImage(const QString& path) {
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QImageReader reader(path);
    // An SVG is rasterised at 512 by 512 pixels, whatever size or proportions it declares.
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        reader.setScaledSize(QSize(512, 512));
    QImage img = reader.read();
    if (img.isNull())
        return std::nullopt;
    return img;
}

// The PNG is preferred; the SVG is tried when the PNG is missing or fails to decode.
std::optional<QImage> readNamed(const QString& folder, const QString& name) {
    for (const char* ext : {".png", ".svg"})
        if (auto img = readImage(folder + QLatin1Char('/') + name + QLatin1String(ext)))
            return img;
    return std::nullopt;
}

} // namespace

QStringList resourceRoots() {
    initBrimhallResources();
    QStringList roots{kEmbedded};
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (!exeDir.isEmpty()) {
        roots.append(QDir::cleanPath(exeDir + QStringLiteral("/../Resources")));
        roots.append(exeDir);
    }
    return roots;
}

std::optional<QImage> loadFrom(const QStringList& roots, const QString& name,
                               const std::optional<QString>& subdirectory, bool includeEmbedded) {
    initBrimhallResources();
    // Bundles first: the embedded resources, then a resource bundle inside each root.
    QStringList bundles;
    if (includeEmbedded)
        bundles.append(kEmbedded);
    for (const QString& root : roots) {
        const QString bundle = root + QLatin1Char('/') + kBundleName;
        if (root != kEmbedded && QFileInfo(bundle).isDir())
            bundles.append(bundle);
    }
    for (const QString& bundle : bundles) {
        // In a bundle the subdirectory wins over the top level: `Icons` and `logo` try
        // :/Icons/logo.png, then :/Icons/logo.svg, then :/logo.png.
        if (subdirectory)
            if (auto img = readNamed(bundle + QLatin1Char('/') + *subdirectory, name))
                return img;
        if (auto img = readNamed(bundle, name))
            return img;
    }
    for (const QString& root : roots) {
        // Skipped here too, so that a false includeEmbedded keeps embedded images out even when
        // the roots contain ":".
        if (root == kEmbedded)
            continue;
        // In a plain folder the top level comes before the subdirectory, the reverse of the order
        // in bundles.
        if (auto img = readNamed(root, name))
            return img;
        if (subdirectory)
            if (auto img = readNamed(root + QLatin1Char('/') + *subdirectory, name))
                return img;
    }
    return std::nullopt;
}

std::optional<QImage> load(const QString& name, const std::optional<QString>& subdirectory) {
    return loadFrom(resourceRoots(), name, subdirectory);
}

} // namespace ResourceImage
