// A small model of what the zone of a configuration answers, kept apart from the resolver so that the fuzz target
// can tell a wrong answer from a right one: the code, the AA flag and the answer records of one question.
#pragma once

#include "DNSServiceConfig.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ZoneOracle {
public:
    // The model takes names up to the wire's limits only; records beyond them are not modelled.
    explicit ZoneOracle(const dns::DNSServiceConfig& config);

    struct Record {
        std::string owner; // lower case, ending in "."
        std::uint16_t type = 0;
        std::string data; // dotted address or lower-case name; the SOA's data is not modelled

        auto operator<=>(const Record&) const = default;
    };
    enum class Outcome { answer, refused, forward };
    struct Expected {
        Outcome outcome = Outcome::answer;
        std::uint8_t rcode = 0;
        bool authoritative = false;
        std::vector<Record> answers;           // sorted
        std::optional<std::string> denialZone; // owner of the SOA in the authority section, if one belongs there
        std::vector<Record> referral;          // a delegation's NS records for the authority section, sorted
        std::vector<Record> glue;              // the addresses held for them, sorted
    };

    // One standard query; name lower case, ending in ".". mayRecurse: the server may relay for this client.
    Expected expect(const std::string& name, std::uint16_t type, std::uint16_t dnsClass, bool mayRecurse) const;
    std::uint32_t ttl() const { return m_ttl; }

private:
    struct Node {
        std::vector<std::string> a, aaaa, ns;
        std::optional<std::string> cname, ptr;
    };

    // The apex of the zone a name would fall in: the configured zone, or the /24 reverse zone of a reverse name.
    std::optional<std::string> zoneFor(const std::string& name) const;
    // The same, for the zones held: the configured zone and the reverse zones of its records.
    std::optional<std::string> zoneOf(const std::string& name) const;
    // The topmost name between the apex (excluded) and the name (included) that holds NS records, if any.
    std::optional<std::string> cutAbove(const std::string& name) const;
    const Node* node(const std::string& name) const;
    Expected referral(const std::string& cut) const;

    std::string m_apex;
    std::uint32_t m_ttl = 0;
    std::map<std::string, Node> m_nodes; // names holding data, and the empty names between them and the apex
    std::set<std::string> m_zones;       // their apexes
};
