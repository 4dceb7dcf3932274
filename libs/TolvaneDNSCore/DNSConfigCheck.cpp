/*
 * Collects the findings on a DNS configuration, each a refusal or a skip. check takes those of
 * settings first and appends the ones RecordIndex holds once built from the same configuration.
 * Configured text that may hold odd bytes or be very long passes through shown before it enters a
 * message.
 */
#include "DNSConfigCheck.h"

#include "DNSPacketCodec.h"
#include "RecordIndex.h"

#include <algorithm>

namespace dns::DNSConfigCheck {

std::vector<ConfigFinding> settings(const DNSServiceConfig& config) {
    std::vector<ConfigFinding> findings;
    const std::string zone = config.normalizedDomain();
    // The chain reports at most one fault of the zone name; testing for empty first keeps a bare
    // "." from reaching wireName.
    if (zone.empty())
        findings.push_back({true, std::string(kEmptyDomain)});
    else if (!DNSPacketCodec::wireName(zone + "."))
        findings.push_back(
            {true, "区域域名超出 DNS 长度限制" + std::string(kLengthLimits) + "：" + shown(config.domain)});
    else if (std::any_of(zone.begin(), zone.end(),
                         [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
        findings.push_back({true, "区域域名不能含有空白或控制字符：\"" + shown(config.domain) + "\""});
    // A broadcast or multicast address receives queries no client can be answered from.
    if (const auto address = DNSPacketCodec::ipv4Data(config.listenAddress)) {
        if ((*address)[0] >= 224)
            findings.push_back({true, "监听地址不是单播地址：" + config.listenAddress});
    }
    // Port 0 would have the system pick a port no client knows.
    if (config.listenPort == 0)
        findings.push_back({true, "监听端口无效：0"});
    for (const std::string& forwarder : config.forwarders) {
        if (!DNSPacketCodec::ipv4Data(forwarder))
            findings.push_back({false, "跳过转发服务器 \"" + shown(forwarder) + "\"：不是 IPv4 地址"});
    }
    return findings;
}

std::string shown(std::string_view text) {
    constexpr std::size_t kShownBytes = 255; // the longest name DNS carries is shown whole
    std::string_view head = text;
    if (text.size() > kShownBytes) {
        head = text.substr(0, kShownBytes);
        // Cut before a character the limit would split.
        std::size_t end = head.size();
        // text[end] is the first byte left out, and a continuation byte (10xxxxxx) there means the
        // cut falls inside a character. With a three-byte character at offsets 254 to 256, end
        // steps from 255 to 254 and the whole character is dropped.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        head = head.substr(0, end);
    }
    std::string out;
    out.reserve(head.size() + 32);
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        // Compared as unsigned, since UTF-8 bytes would be negative in a signed char and pass for
        // control characters. A newline comes out as \x0a.
        if (byte < 0x20 || byte == 0x7F) {
            constexpr char kDigits[] = "0123456789abcdef";
            out += "\\x";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
    if (head.size() < text.size())
        out += "…（共 " + std::to_string(text.size()) + " 字节）";
    return out;
}

std::vector<ConfigFinding> check(const DNSServiceConfig& config) {
    std::vector<ConfigFinding> findings = settings(config);
    const RecordIndex index(config);
    findings.insert(findings.end(), index.findings().begin(), index.findings().end());
    return findings;
}

} // namespace dns::DNSConfigCheck
