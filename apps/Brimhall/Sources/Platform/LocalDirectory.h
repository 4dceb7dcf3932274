// Password check against the local directory node; answered as unavailable where there is none.
#pragma once

#include "Platform/PlatformError.h"

#include <QByteArray>
#include <QString>

namespace Platform {

// Returns when the local directory accepts the password; raises PlatformError otherwise. Linux has no local
// directory service, so there it always raises, saying so.
void verifyLocalPassword(const QString& username, const QByteArray& password);

} // namespace Platform
