#include "Platform/UserAccount.h"

#include <QByteArray>
#include <pwd.h>
#include <unistd.h>

namespace Platform {

QString currentUserName() {
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString currentUserFullName() {
    const passwd* pw = getpwuid(geteuid());
    if (!pw || !pw->pw_gecos)
        return {};
    // The GECOS field's first comma-separated part is the full name.
    return QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

} // namespace Platform
