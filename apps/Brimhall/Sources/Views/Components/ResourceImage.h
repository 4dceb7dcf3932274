// Finds the optional brand images (logo, toolbar icon) among the application's resources and beside the program.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace ResourceImage {

// The first readable image named `name` (".png", else ".svg") in the embedded resources, in a
// "Pellmark_Brimhall.bundle" folder of a resource folder, or loose in a resource folder; none when nothing is found.
std::optional<QImage> load(const QString& name, const std::optional<QString>& subdirectory = std::nullopt);

// The same search over given folders instead of the application's own (the embedded resources come first).
std::optional<QImage> loadFrom(const QStringList& roots, const QString& name,
                               const std::optional<QString>& subdirectory, bool includeEmbedded = true);

// The resource folders, in order: the embedded resources, the program's "../Resources", the program's folder.
QStringList resourceRoots();

} // namespace ResourceImage
