/*
 * Checks a record's name and value as text and words each refusal as a message. recordProblem
 * takes the type's table row, tests the name by its owner kind, and reaches the value only once
 * the name passes, so the first problem found is the one reported. The address tests rest on the
 * packet codec's parsers, and nothing is kept between calls.
 */
#include "DNSRecordTypes.h"

#include "DNSConfigCheck.h"
#include "DNSPacketCodec.h"

#include <algorithm>

namespace dns {

namespace {

bool isLabelByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isReverseName(std::string_view text) {
    std::string name = asciiLowercase(text);
    // The suffix below has no final dot, so "2.0.192.in-addr.arpa." must lose its own to match.
    if (name.ends_with('.'))
        name.pop_back();
    // ".in-addr.arpa" alone passes the suffix test but fails isHostName, its first label being
    // empty.
    return name.ends_with(".in-addr.arpa") && isHostName(name);
}

} // namespace

bool isHostName(std::string_view text) {
    if (text == "@")
        return true;
    if (text.ends_with('.'))
        text.remove_suffix(1);
    // Counted without the final dot, so 254 characters pass when the last is that dot.
    if (text.empty() || text.size() > 253)
        return false;
    std::size_t labelSize = 0;
    for (const char c : text) {
        if (c == '.') {
            if (labelSize == 0)
                return false;
            labelSize = 0;
        } else if (!isLabelByte(c) || ++labelSize > 63) {
            // The byte is counted before the comparison: a label's 63rd passes, its 64th fails.
            return false;
        }
    }
    // Zero here means a dot still ends the text, as in "a.." after one was removed.
    return labelSize > 0;
}

bool isIPv4(std::string_view text) {
    return DNSPacketCodec::ipv4Data(text).has_value();
}

bool isIPv6(std::string_view text) {
    return DNSPacketCodec::ipv6Data(text).has_value();
}

std::optional<RecordProblem> valueProblem(DNSValueKind kind, std::string_view value) {
    switch (kind) {
    case DNSValueKind::ipv4:
        return isIPv4(value) ? std::nullopt : std::optional(RecordProblem::valueNotIPv4);
    case DNSValueKind::ipv6:
        return isIPv6(value) ? std::nullopt : std::optional(RecordProblem::valueNotIPv6);
    case DNSValueKind::hostName:
        return isHostName(value) ? std::nullopt : std::optional(RecordProblem::valueNotHostName);
    }
    return std::nullopt;
}

std::optional<RecordProblem> recordProblem(DNSRecordType type, std::string_view name, std::string_view value) {
    switch (info(type).owner) {
    case DNSOwnerKind::hostName:
        if (!isHostName(name))
            return RecordProblem::nameNotHostName;
        break;
    case DNSOwnerKind::reverseAddress:
        if (!isIPv4(name) && !isReverseName(name))
            return RecordProblem::nameNotReverse;
        break;
    }
    return valueProblem(info(type).value, value);
}

std::string messageText(RecordProblem problem) {
    switch (problem) {
    case RecordProblem::nameNotHostName:
        return "名称不是有效的主机名";
    case RecordProblem::nameNotReverse:
        return "名称不是 IPv4 地址或 in-addr.arpa 名称";
    case RecordProblem::nameNotIPv4:
        return "名称不是有效的 IPv4 地址";
    case RecordProblem::nameTooLong:
        return "名称超出 DNS 长度限制" + std::string(DNSConfigCheck::kLengthLimits);
    case RecordProblem::valueNotIPv4:
        return "值不是 IPv4 地址";
    case RecordProblem::valueNotIPv6:
        return "值不是 IPv6 地址";
    case RecordProblem::valueNotHostName:
        return "值不是有效的主机名";
    case RecordProblem::valueTooLong:
        return "值超出 DNS 长度限制" + std::string(DNSConfigCheck::kLengthLimits);
    }
    return {};
}

} // namespace dns
