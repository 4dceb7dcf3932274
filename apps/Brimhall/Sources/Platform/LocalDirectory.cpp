#include "Platform/LocalDirectory.h"

namespace Platform {

bool hasLocalDirectory() {
    return false;
}

void verifyLocalPassword(const QString&, const QByteArray&) {
    // Linux has no local directory node to ask; the caller's second check (dscl -authonly) decides.
    throw PlatformError(QString());
}

} // namespace Platform
