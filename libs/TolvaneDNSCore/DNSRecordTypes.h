// Each record type the zone can hold, written once: what the configuration, the record index, the resolver and the
// application's editor know of it, and the one check of a record's name and value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dns {

// Its value is the type's number on the wire. Switches over it take no default, so a type left out fails the build.
enum class DNSRecordType : std::uint16_t { a = 1, ns = 2, cname = 5, ptr = 12, aaaa = 28 };

// What a record's name holds: a name in the zone, or an IPv4 address (or in-addr.arpa name) it is the reverse of.
enum class DNSOwnerKind : std::uint8_t { hostName, reverseAddress };
// What a record's value holds.
enum class DNSValueKind : std::uint8_t { ipv4, ipv6, hostName };

struct DNSRecordTypeInfo {
    DNSRecordType type;
    std::string_view name; // in the configuration file, the messages and the editor's picker
    DNSOwnerKind owner;
    DNSValueKind value;
    bool compressed; // the data is a name a reply may point into a name before it (RFC 1035 types only, RFC 3597)
};

// The editor's picker order; a type's place here is also its set's place in a record index node.
inline constexpr std::array kDNSRecordTypes = {
    DNSRecordTypeInfo{DNSRecordType::a, "A", DNSOwnerKind::hostName, DNSValueKind::ipv4, false},
    DNSRecordTypeInfo{DNSRecordType::aaaa, "AAAA", DNSOwnerKind::hostName, DNSValueKind::ipv6, false},
    DNSRecordTypeInfo{DNSRecordType::cname, "CNAME", DNSOwnerKind::hostName, DNSValueKind::hostName, true},
    DNSRecordTypeInfo{DNSRecordType::ptr, "PTR", DNSOwnerKind::reverseAddress, DNSValueKind::hostName, true},
    DNSRecordTypeInfo{DNSRecordType::ns, "NS", DNSOwnerKind::hostName, DNSValueKind::hostName, true},
};

inline constexpr std::array allDNSRecordTypes = [] {
    std::array<DNSRecordType, kDNSRecordTypes.size()> types{};
    for (std::size_t i = 0; i < types.size(); ++i)
        types[i] = kDNSRecordTypes[i].type;
    return types;
}();

namespace detail {
// A type's place in the table by its wire number; the table's size for a number that is no configured type. A type
// numbered 256 or more stops the build here, where the lookup would have to grow.
inline constexpr std::array<std::uint8_t, 256> kPlaceOfWireType = [] {
    std::array<std::uint8_t, 256> places{};
    places.fill(static_cast<std::uint8_t>(kDNSRecordTypes.size()));
    for (std::size_t i = 0; i < kDNSRecordTypes.size(); ++i)
        places[static_cast<std::uint16_t>(kDNSRecordTypes[i].type)] = static_cast<std::uint8_t>(i);
    return places;
}();
} // namespace detail

// A type's place in the table, or the table's size for a wire number that is no configured type.
constexpr std::size_t placeOf(std::uint16_t wireType) {
    return wireType < detail::kPlaceOfWireType.size() ? detail::kPlaceOfWireType[wireType] : kDNSRecordTypes.size();
}
constexpr std::size_t placeOf(DNSRecordType type) {
    return placeOf(static_cast<std::uint16_t>(type));
}
constexpr const DNSRecordTypeInfo& info(DNSRecordType type) {
    return kDNSRecordTypes[placeOf(type)];
}
constexpr std::uint16_t wireType(DNSRecordType type) {
    return static_cast<std::uint16_t>(type);
}

constexpr std::string_view rawValue(DNSRecordType type) {
    return info(type).name;
}
constexpr std::string_view title(DNSRecordType type) {
    return rawValue(type);
}
// Exact, case-sensitive raw values only.
constexpr std::optional<DNSRecordType> dnsRecordTypeFromRawValue(std::string_view raw) {
    for (const DNSRecordTypeInfo& type : kDNSRecordTypes) {
        if (type.name == raw)
            return type.type;
    }
    return std::nullopt;
}

// Why a record's name or value cannot be taken.
enum class RecordProblem : std::uint8_t {
    nameNotHostName, // not "@" nor dot-separated labels of letters, digits, hyphens and underscores
    nameNotReverse,  // a PTR name that is neither an IPv4 address nor an in-addr.arpa name
    nameNotIPv4,     // four numbers that are no IPv4 address
    nameTooLong,     // past DNS's length limits
    valueNotIPv4,
    valueNotIPv6,
    valueNotHostName,
    valueTooLong,
};

// "@" or a name of dot-separated labels of 1 to 63 letters, digits, hyphens or underscores, 253 at most in all,
// with an optional final dot.
bool isHostName(std::string_view text);
bool isIPv4(std::string_view text);
bool isIPv6(std::string_view text);
// The rule for a value of a kind, as the editor applies it.
std::optional<RecordProblem> valueProblem(DNSValueKind kind, std::string_view value);
// A record's name, then its value, as the editor will store them (trimmed).
std::optional<RecordProblem> recordProblem(DNSRecordType type, std::string_view name, std::string_view value);
// The reason as the DNS program's messages give it.
std::string messageText(RecordProblem problem);

} // namespace dns
