#include "ZoneOracle.h"

#include <algorithm>
#include <arpa/inet.h>
#include <set>

namespace {

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return text;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "a.b.c.d" to "d.c.b.a.in-addr.arpa." when it has four non-empty parts.
std::optional<std::string> reverseName(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text + ".") {
        if (c != '.') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    if (parts.size() != 4)
        return std::nullopt;
    return parts[3] + "." + parts[2] + "." + parts[1] + "." + parts[0] + ".in-addr.arpa.";
}

std::optional<std::string> addressText(int family, const std::string& text) {
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(family, text.c_str(), bytes) != 1)
        return std::nullopt;
    return std::string(inet_ntop(family, bytes, out, sizeof out));
}

void addOnce(std::vector<std::string>& list, const std::string& value) {
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

} // namespace

ZoneOracle::ZoneOracle(const dns::DNSServiceConfig& config)
    : apex_(config.normalizedDomain() + "."), ttl_(std::min<std::uint32_t>(config.ttl, 0x7FFFFFFF)) {
    using dns::DNSRecordType;
    for (const dns::DNSRecord& record : config.records) {
        const std::string owner = config.absoluteName(record.name);
        const std::string value = trim(record.value);
        switch (record.type) {
        case DNSRecordType::a: {
            Node& n = nodes_[owner];
            n.hasA = true;
            if (const auto text = addressText(AF_INET, value))
                addOnce(n.a, *text);
            if (const auto reverse = reverseName(value); reverse && !nodes_[*reverse].ptr)
                nodes_[*reverse].ptr = owner;
            break;
        }
        case DNSRecordType::aaaa: {
            Node& n = nodes_[owner];
            n.hasAaaa = true;
            if (const auto text = addressText(AF_INET6, value))
                addOnce(n.aaaa, *text);
            break;
        }
        case DNSRecordType::cname:
            nodes_[owner].cname = config.absoluteName(record.value);
            break;
        case DNSRecordType::ns:
            addOnce(nodes_[owner].ns, config.absoluteName(record.value));
            break;
        case DNSRecordType::ptr: {
            const std::string name = trim(record.name);
            std::string key = lower(name);
            if (key.find("in-addr.arpa") != std::string::npos) {
                if (key.back() != '.')
                    key += ".";
            } else {
                key = reverseName(name).value_or(config.absoluteName(name));
            }
            const std::string target = lower(record.value);
            nodes_[key].ptr = !target.empty() && target.back() == '.' ? target : config.absoluteName(record.value);
            break;
        }
        }
    }
    if (nodes_[apex_].ns.empty())
        nodes_[apex_].ns.push_back("ns1." + apex_);
    std::vector<std::string> names;
    for (const auto& [name, n] : nodes_)
        names.push_back(name);
    for (std::string name : names) {
        while (inZone(name) && name != apex_) {
            name = name.substr(name.find('.') + 1);
            nodes_[name];
        }
    }
}

bool ZoneOracle::inZone(const std::string& name) const {
    return name == apex_ || (name.size() > apex_.size() && name.ends_with("." + apex_));
}

const ZoneOracle::Node* ZoneOracle::node(const std::string& name) const {
    const auto it = nodes_.find(name);
    return it == nodes_.end() ? nullptr : &it->second;
}

ZoneOracle::Expected ZoneOracle::expect(const std::string& name, std::uint16_t type, std::uint16_t dnsClass,
                                        bool mayRecurse) const {
    Expected expected;
    const auto outside = [&] {
        expected.outcome = mayRecurse ? Outcome::forward : Outcome::refused;
        expected.rcode = mayRecurse ? 0 : 5;
        expected.authoritative = false;
        expected.answers.clear();
        return expected;
    };
    if (dnsClass != 1 && dnsClass != 255) {
        expected.outcome = Outcome::refused;
        expected.rcode = 5;
        return expected;
    }
    if (type == 252 || type == 251) {
        expected.rcode = type == 252 ? 4 : 9;
        return expected;
    }
    const auto owned = [&](const std::string& n) {
        const Node* found = node(n);
        return inZone(n) || (found && found->ptr);
    };
    const Node* current = node(name);
    if (!current) {
        if (!inZone(name))
            return outside();
        expected.authoritative = true;
        expected.rcode = 3;
        expected.denialZone = apex_;
        return expected;
    }
    expected.authoritative = true;
    std::string at = name;
    std::set<std::string> visited{name};
    int links = 0;
    while (current->cname && type != 5 && type != 255) {
        expected.answers.push_back({at, 5, *current->cname});
        if (++links == 16)
            return expected;
        at = *current->cname;
        current = node(at);
        if (!current) {
            if (inZone(at)) {
                expected.rcode = 3;
                expected.denialZone = apex_;
            }
            std::sort(expected.answers.begin(), expected.answers.end());
            return expected;
        }
        if (!visited.insert(at).second) {
            std::sort(expected.answers.begin(), expected.answers.end());
            return expected;
        }
    }
    const std::size_t before = expected.answers.size();
    bool held = false; // the name has records of the type, even if none is usable
    const auto add = [&](std::uint16_t recordType, const std::vector<std::string>& values, bool present) {
        held = held || present;
        for (const auto& value : values)
            expected.answers.push_back({at, recordType, value});
    };
    const auto soa = [&] { add(6, {""}, at == apex_); };
    switch (type) {
    case 1:
        add(1, current->a, current->hasA);
        break;
    case 28:
        add(28, current->aaaa, current->hasAaaa);
        break;
    case 2:
        add(2, current->ns, !current->ns.empty());
        break;
    case 12:
        add(12, current->ptr ? std::vector{*current->ptr} : std::vector<std::string>{}, current->ptr.has_value());
        break;
    case 5:
        add(5, current->cname ? std::vector{*current->cname} : std::vector<std::string>{}, current->cname.has_value());
        break;
    case 6:
        if (at == apex_)
            soa();
        break;
    case 255:
        if (current->cname) {
            add(5, {*current->cname}, true);
            break;
        }
        if (at == apex_)
            soa();
        add(2, current->ns, !current->ns.empty());
        add(1, current->a, current->hasA);
        add(28, current->aaaa, current->hasAaaa);
        add(12, current->ptr ? std::vector{*current->ptr} : std::vector<std::string>{}, current->ptr.has_value());
        break;
    default:
        break;
    }
    if (!held && links == 0 && !owned(name))
        return outside();
    if (expected.answers.size() == before && owned(at))
        expected.denialZone = inZone(at) ? apex_ : "in-addr.arpa.";
    std::sort(expected.answers.begin(), expected.answers.end());
    return expected;
}
