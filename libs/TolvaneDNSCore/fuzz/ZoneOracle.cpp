/*
 * Builds a map of names from a DNS configuration and works out from it what a query should get:
 * code, AA flag, answers, denial zone, or a referral with its glue. The constructor files the
 * records under their owners, then derives PTRs from the A records, name servers for each zone and
 * the empty names up to each apex; expect just reads the result. Both place a name with zoneFor
 * and find delegations with cutAbove. Derived PTRs must wait until the records are in, since
 * delegations and written PTRs decide about them.
 */
#include "ZoneOracle.h"

#include <algorithm>
#include <arpa/inet.h>
#include <set>

namespace {

// Changes ASCII letters alone, whatever the locale; bytes of UTF-8 sequences pass through as they
// are.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return text;
}

// Text of blanks alone must return early: substr would throw with npos as its start.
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

// Parsing and printing again brings different spellings of one IPv6 address to the same text, so
// that addOnce can recognise a duplicate.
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

std::string parent(const std::string& name) {
    return name.substr(name.find('.') + 1);
}

std::size_t labels(const std::string& name) {
    return name == "." ? 0 : std::count(name.begin(), name.end(), '.');
}

} // namespace

ZoneOracle::ZoneOracle(const dns::DNSServiceConfig& config)
    : m_apex(config.normalizedDomain() + "."), m_ttl(std::min<std::uint32_t>(config.ttl, 0x7FFFFFFF)) {
    using dns::DNSRecordType;
    // Records whose owner lies in none of the zones are left out.
    const auto at = [&](const std::string& owner) -> Node* { return zoneFor(owner) ? &m_nodes[owner] : nullptr; };
    // Held back until the records are read, because a later NS or PTR record can still decide
    // whether an address gets a derived PTR.
    std::vector<std::pair<std::string, std::string>> reverseEntries; // reverse name, owner of the A record
    for (const dns::DNSRecord& record : config.records) {
        const std::string owner = config.absoluteName(record.name);
        const std::string value = trim(record.value);
        switch (record.type) {
        case DNSRecordType::a: {
            Node* n = at(owner);
            if (!n)
                break;
            const auto text = addressText(AF_INET, value);
            if (!text)
                break;
            addOnce(n->a, *text);
            if (const auto reverse = reverseName(value); reverse && zoneFor(*reverse))
                reverseEntries.emplace_back(*reverse, owner);
            break;
        }
        case DNSRecordType::aaaa: {
            Node* n = at(owner);
            if (!n)
                break;
            if (const auto text = addressText(AF_INET6, value))
                addOnce(n->aaaa, *text);
            break;
        }
        // A later CNAME of the same owner replaces the earlier one, whereas addresses and name
        // servers add up without duplicates.
        case DNSRecordType::cname:
            if (Node* n = at(owner))
                n->cname = config.absoluteName(record.value);
            break;
        case DNSRecordType::ns:
            if (Node* n = at(owner))
                addOnce(n->ns, config.absoluteName(record.value));
            break;
        case DNSRecordType::ptr: {
            const std::string name = trim(record.name);
            std::string key = lower(name);
            if (key.find("in-addr.arpa") != std::string::npos) {
                if (key.back() != '.')
                    key += ".";
            } else if (const auto reverse = reverseName(name)) {
                if (!addressText(AF_INET, name))
                    break; // four parts that are no address: the record is left out
                key = *reverse;
            } else {
                key = config.absoluteName(name);
            }
            const std::string target = lower(record.value);
            if (Node* n = at(key))
                n->ptr = !target.empty() && target.back() == '.' ? target : config.absoluteName(record.value);
            break;
        }
        }
    }
    // The zone speaks for an address only where it speaks for the name: a name the zone answers itself, or one whose
    // query is referred to a delegation and whose address that referral hands out as glue. Any name server below
    // that delegation is the child's to name.
    const auto answersFor = [&](const std::string& owner) {
        const auto cut = cutAbove(owner);
        if (!cut)
            return true;
        const std::vector<Record> glue = referral(*cut).glue;
        return std::any_of(glue.begin(), glue.end(), [&](const Record& r) { return r.owner == owner && r.type == 1; });
    };
    // A written PTR wins over a derived one, and of two A records with the same address the first
    // wins. answersFor is asked first because m_nodes[reverse] creates the node: an address passed
    // over must not leave an empty name behind.
    for (const auto& [reverse, owner] : reverseEntries) {
        if (answersFor(owner) && !m_nodes[reverse].ptr)
            m_nodes[reverse].ptr = owner;
    }
    if (m_nodes[m_apex].ns.empty())
        m_nodes[m_apex].ns.push_back("ns1." + m_apex);
    // The loop below adds nodes, so it walks a copy of the names and not the growing map.
    std::vector<std::string> names;
    for (const auto& [name, n] : m_nodes)
        names.push_back(name);
    for (const std::string& name : names) {
        const std::string zone = *zoneFor(name);
        m_zones.insert(zone);
        // A reverse zone without NS records of its own takes those of the configured zone, which
        // were filled in just above.
        if (zone != m_apex && m_nodes[zone].ns.empty())
            m_nodes[zone].ns = m_nodes[m_apex].ns;
        // Makes the names between this one and its apex exist without data. With
        // "a.b.example.lan." held, a query for "b.example.lan." then gets code 0 and no records
        // instead of code 3.
        for (std::string above = name; above != zone;) {
            above = parent(above);
            m_nodes[above];
        }
    }
}

// m_zones is complete once the constructor ends; until then the constructor works with zoneFor,
// which needs the apex alone.
std::optional<std::string> ZoneOracle::zoneOf(const std::string& name) const {
    const auto zone = zoneFor(name);
    return zone && m_zones.contains(*zone) ? zone : std::nullopt;
}

std::optional<std::string> ZoneOracle::zoneFor(const std::string& name) const {
    // The dot put before the apex keeps "myexample.lan." out of "example.lan.".
    if (name == m_apex || (name.size() > m_apex.size() && name.ends_with("." + m_apex)))
        return m_apex;
    if (!name.ends_with(".in-addr.arpa.") || labels(name) < 3)
        return std::nullopt;
    // "7.0.0.10.in-addr.arpa." has six labels and loses one, giving "0.0.10.in-addr.arpa."; a
    // shorter name such as "10.in-addr.arpa." is its own zone.
    std::string zone = name;
    while (labels(zone) > 5)
        zone = parent(zone);
    return zone;
}

std::optional<std::string> ZoneOracle::cutAbove(const std::string& name) const {
    const auto zone = zoneFor(name);
    std::optional<std::string> cut;
    // Walking upwards, a later hit overwrites an earlier one, so the delegation nearest the apex
    // wins. With NS records at "sub" and "deep.sub", a name under "deep.sub" yields "sub". The
    // apex is not tested, since its NS records delegate nothing.
    for (std::string at = name; zone && at != *zone; at = parent(at)) {
        const Node* n = node(at);
        if (n && !n->ns.empty())
            cut = at;
    }
    return cut;
}

const ZoneOracle::Node* ZoneOracle::node(const std::string& name) const {
    const auto it = m_nodes.find(name);
    return it == m_nodes.end() ? nullptr : &it->second;
}

// The cut must come from cutAbove, which guarantees that its node exists. A name server the model
// does not hold gets no glue.
ZoneOracle::Expected ZoneOracle::referral(const std::string& cut) const {
    Expected expected;
    for (const std::string& server : node(cut)->ns) {
        expected.referral.push_back({cut, 2, server});
        if (const Node* held = node(server)) {
            for (const auto& address : held->a)
                expected.glue.push_back({server, 1, address});
            for (const auto& address : held->aaaa)
                expected.glue.push_back({server, 28, address});
        }
    }
    std::sort(expected.referral.begin(), expected.referral.end());
    std::sort(expected.glue.begin(), expected.glue.end());
    return expected;
}

ZoneOracle::Expected ZoneOracle::expect(const std::string& name, std::uint16_t type, std::uint16_t dnsClass,
                                        bool mayRecurse) const {
    Expected expected;
    if (dnsClass != 1 && dnsClass != 255) {
        expected.outcome = Outcome::refused;
        expected.rcode = 5;
        return expected;
    }
    // Settled before the name is looked at, so neither the zones nor mayRecurse change the result.
    if (type == 252 || type == 251) {
        expected.rcode = type == 252 ? 4 : 9;
        return expected;
    }
    if (!zoneOf(name)) {
        expected.outcome = mayRecurse ? Outcome::forward : Outcome::refused;
        expected.rcode = mayRecurse ? 0 : 5;
        return expected;
    }
    // The DS records of a delegation are the parent's to deny.
    if (const auto cut = cutAbove(name); cut && !(type == 43 && *cut == name))
        return referral(*cut);
    const Node* current = node(name);
    expected.authoritative = true;
    // Empty names have a node and pass this test; code 3 is for names without one.
    if (!current) {
        expected.rcode = 3;
        expected.denialZone = zoneOf(name);
        return expected;
    }
    std::string at = name;
    std::set<std::string> visited{name};
    int links = 0;
    bool settled = true; // the chase ended at a name whose data answers
    while (current->cname && type != 5 && type != 255) {
        expected.answers.push_back({at, 5, *current->cname});
        at = *current->cname;
        // This may be null. The null test comes last in the loop body, because a target outside
        // the zones or inside a delegation has to be settled first.
        current = node(at);
        // The last name decides the code; a name elsewhere or seen before is for the client to follow.
        if (++links == 16 || !zoneOf(at)) {
            settled = false;
            break;
        }
        // A chain into a delegation ends in its referral, like any other path there.
        if (const auto cut = cutAbove(at); cut && !(type == 43 && *cut == at)) {
            // Authoritative for the CNAMEs, as nsd and knot answer.
            Expected delegated = referral(*cut);
            delegated.authoritative = true;
            delegated.answers = std::move(expected.answers);
            std::sort(delegated.answers.begin(), delegated.answers.end());
            return delegated;
        }
        // With x pointing to y and y back to x, both CNAMEs are in the answer when x returns, and
        // the chase ends with code 0 and no denial.
        if (!visited.insert(at).second) {
            settled = false;
            break;
        }
        if (!current) {
            expected.rcode = 3;
            expected.denialZone = zoneOf(at);
            settled = false;
            break;
        }
    }
    if (settled) {
        // The CNAMEs gathered so far do not count as data of the last name: if nothing is added
        // after them, its zone's SOA still belongs in the authority section.
        const std::size_t before = expected.answers.size();
        const auto add = [&](std::uint16_t recordType, const std::vector<std::string>& values) {
            for (const auto& value : values)
                expected.answers.push_back({at, recordType, value});
        };
        const auto ptr = current->ptr ? std::vector{*current->ptr} : std::vector<std::string>{};
        const auto cname = current->cname ? std::vector{*current->cname} : std::vector<std::string>{};
        const auto soa = m_zones.contains(at) ? std::vector<std::string>{""} : std::vector<std::string>{};
        switch (type) {
        case 1:
            add(1, current->a);
            break;
        case 28:
            add(28, current->aaaa);
            break;
        case 2:
            add(2, current->ns);
            break;
        case 12:
            add(12, ptr);
            break;
        case 5:
            add(5, cname);
            break;
        case 6:
            add(6, soa);
            break;
        case 255: {
            // One RRset, the first held of these.
            const std::pair<std::uint16_t, const std::vector<std::string>*> sets[] = {
                {5, &cname}, {6, &soa}, {2, &current->ns}, {1, &current->a}, {28, &current->aaaa}, {12, &ptr}};
            for (const auto& [setType, values] : sets) {
                if (!values->empty()) {
                    add(setType, *values);
                    break;
                }
            }
            break;
        }
        default:
            break;
        }
        if (expected.answers.size() == before)
            expected.denialZone = zoneOf(at);
    }
    std::sort(expected.answers.begin(), expected.answers.end());
    return expected;
}
