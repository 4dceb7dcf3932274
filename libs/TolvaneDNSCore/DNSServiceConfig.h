// The DNS service's configuration: listen settings, zone, forwarders and the zone's records.
#pragma once

#include "DNSRecordTypes.h"
#include "Uuid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dns {

struct DNSRecord {
    Uuid id;
    DNSRecordType type = DNSRecordType::a;
    std::string name;
    std::string value;
    std::string note;

    bool operator==(const DNSRecord&) const = default;
};

struct DNSServiceConfig {
    std::string listenAddress;
    std::uint16_t listenPort = 0;
    std::string domain;
    std::uint32_t ttl = 0;
    std::vector<std::string> forwarders;
    std::vector<DNSRecord> records;

    // A fresh default; its sample record gets a new id on every call.
    static DNSServiceConfig defaultConfig();

    // The zone's name: trimmed, without leading or trailing dots, lower case; may be empty.
    std::string normalizedDomain() const;
    // A record name made absolute: "@" or blank is the apex, a single label goes under the zone.
    std::string absoluteName(std::string_view name) const;

    bool operator==(const DNSServiceConfig&) const = default;
};

// Trims white space and line breaks, including the Unicode spaces a user may type.
std::string_view trimmedWhitespace(std::string_view text);
// DNS names fold ASCII letters only.
std::string asciiLowercase(std::string_view text);

} // namespace dns

template <> struct std::hash<dns::DNSRecord> { std::size_t operator()(const dns::DNSRecord& record) const noexcept; };
