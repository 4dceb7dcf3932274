// The current user's names as the platform knows them.
#pragma once

#include <QString>

namespace Platform {

QString currentUserName();     // short (login) name
QString currentUserFullName(); // full name, may be empty

} // namespace Platform
