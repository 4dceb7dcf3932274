// Password check against the local directory node; answered as unavailable where there is none.
#pragma once

#include "Platform/PlatformError.h"

#include <QByteArray>
#include <QString>

namespace Platform {

// Whether this system has a local directory node to check passwords against (Linux has none).
bool hasLocalDirectory();

// Returns when the local directory accepts the password; raises PlatformError otherwise, also where
// hasLocalDirectory() is false.
void verifyLocalPassword(const QString& username, const QByteArray& password);

} // namespace Platform
