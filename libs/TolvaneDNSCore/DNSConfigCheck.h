// What the DNS service says about a configuration before serving it: values it cannot serve, and what it skips.
#pragma once

#include "DNSServiceConfig.h"

#include <string>
#include <string_view>
#include <vector>

namespace dns {

// Something in the configuration the service cannot take as written.
struct ConfigFinding {
    bool refusal = false; // the service does not start; otherwise the named record or forwarder is skipped
    std::string text;     // one line naming the value

    bool operator==(const ConfigFinding&) const = default;
};

namespace DNSConfigCheck {

inline constexpr std::string_view kEmptyDomain = "区域域名为空：配置中的 domain 不能为空。";
inline constexpr std::string_view kLengthLimits = "（标签最多 63 字节，名称最多 255 字节）";

// The zone's name, the listen port and the forwarders.
std::vector<ConfigFinding> settings(const DNSServiceConfig& config);
// Everything: the settings, then the records as the record index takes them.
std::vector<ConfigFinding> check(const DNSServiceConfig& config);

// Configured text as a message line shows it: control characters (NUL among them) written as \xNN, so nothing
// ends or breaks the line, and no more than the first 255 bytes (the longest DNS name) of a longer text, followed by
// its length.
std::string shown(std::string_view text);

} // namespace DNSConfigCheck

} // namespace dns
