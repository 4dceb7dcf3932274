/*
 * Builds the default configuration and turns names as a user types them into one comparable form.
 * A record name passes through trimming and lower-casing, then gets the zone's own cleaned name
 * appended when it is a single label. Trimming works on raw UTF-8 bytes and returns a view into
 * the caller's text, so that text must outlive the result. The record hash at the end lets records
 * serve as keys in unordered containers.
 */
#include "DNSServiceConfig.h"

namespace dns {

DNSServiceConfig DNSServiceConfig::defaultConfig() {
    // Values are matched to the struct's fields by position, so reordering those fields means
    // reordering these.
    return DNSServiceConfig{"0.0.0.0",
                            53,
                            "xsan.local",
                            300,
                            {"223.5.5.5", "119.29.29.29"},
                            {DNSRecord{Uuid::random(), DNSRecordType::a, "@", "127.0.0.1", "本机示例"}}};
}

// Length of a white-space character of UTF-8 at the front of text, or 0.
static std::size_t leadingSpaceLength(std::string_view text) {
    if (text.empty())
        return 0;
    // Plain char may be signed, and then a byte such as 0xE2 would compare as negative and match
    // none of the tests below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D))
        return 1;
    if (c == 0xC2 && text.size() >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0))
        return 2;
    if (c == 0xE1 && text.size() >= 3 && byte(1) == 0x9A && byte(2) == 0x80)
        return 3;
    if (c == 0xE2 && text.size() >= 3) {
        if (byte(1) == 0x80 && (byte(2) <= 0x8A || byte(2) == 0xA8 || byte(2) == 0xA9 || byte(2) == 0xAF))
            return 3;
        if (byte(1) == 0x81 && byte(2) == 0x9F)
            return 3;
    }
    if (c == 0xE3 && text.size() >= 3 && byte(1) == 0x80 && byte(2) == 0x80)
        return 3;
    return 0;
}

// Length of a white-space character at the end of text, or 0.
static std::size_t trailingSpaceLength(std::string_view text) {
    // Only a suffix that is one whole space counts: for "a" followed by C2 A0, length 1 sees a
    // lone A0 and fails, length 2 matches.
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        if (leadingSpaceLength(text.substr(text.size() - length)) == length)
            return length;
    }
    return 0;
}

std::string_view trimmedWhitespace(std::string_view text) {
    while (const std::size_t n = leadingSpaceLength(text))
        text.remove_prefix(n);
    while (const std::size_t n = trailingSpaceLength(text))
        text.remove_suffix(n);
    return text;
}

std::string asciiLowercase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string DNSServiceConfig::normalizedDomain() const {
    std::string_view zone = trimmedWhitespace(domain);
    while (!zone.empty() && zone.front() == '.')
        zone.remove_prefix(1);
    while (!zone.empty() && zone.back() == '.')
        zone.remove_suffix(1);
    return asciiLowercase(zone);
}

std::string DNSServiceConfig::absoluteName(std::string_view name) const {
    const std::string n = asciiLowercase(trimmedWhitespace(name));
    if (n.empty() || n == "@")
        return normalizedDomain() + ".";
    if (n.back() == '.')
        return n;
    if (n.find('.') != std::string::npos)
        return n + ".";
    return n + "." + normalizedDomain() + ".";
}

} // namespace dns

std::size_t std::hash<dns::DNSRecord>::operator()(const dns::DNSRecord& record) const noexcept {
    std::size_t seed = 0;
    const auto combine = [&seed](std::size_t value) {
        // The shifted seed makes the order of fields matter, so swapping name and value normally
        // changes the hash.
        seed ^= value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
    };
    combine(std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(record.id.bytes.data()), record.id.bytes.size())));
    combine(std::hash<std::string_view>{}(dns::rawValue(record.type)));
    combine(std::hash<std::string>{}(record.name));
    combine(std::hash<std::string>{}(record.value));
    combine(std::hash<std::string>{}(record.note));
    return seed;
}
