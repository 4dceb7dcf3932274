// Fixed system paths seen through the TOLVANE_SYSROOT prefix (the DNS library's own, free of Qt).
#pragma once

#include <string>
#include <string_view>

namespace dns {

// Where the service program reads its configuration when no path is given.
inline constexpr std::string_view kDefaultConfigPath = "/Library/Application Support/Tolvane/dns/config.json";

// Prefixes an absolute path with $TOLVANE_SYSROOT; unset or empty means the real root.
std::string systemPath(std::string_view absolutePath);

} // namespace dns
