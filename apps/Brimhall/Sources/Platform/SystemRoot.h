// The one mapping of the platform's fixed absolute paths onto the system root (TOLVANE_SYSROOT).
#pragma once

#include <QString>

namespace Platform {

// The root that fixed paths live under: the value of TOLVANE_SYSROOT without a trailing "/",
// or empty for the real "/". Read at each call so tests can point it at a fresh root.
QString systemRoot();

// Maps a fixed absolute path such as "/usr/bin/sudo" under the system root. Relative paths and
// paths already under the root are returned unchanged.
QString systemPath(const QString& absolutePath);

// The reverse of systemPath: a path under the root as the platform would name it.
QString unmappedPath(const QString& path);

} // namespace Platform
