// The zone's records as lookup tables keyed by wire-form name, with every answer pre-encoded.
#pragma once

#include "DNSConfigCheck.h"
#include "DNSPacketCodec.h"
#include "DNSServiceConfig.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dns {

// Records of one type at one name: `count` records stored back to back in the index's record bytes, each from
// TYPE to the end of RDATA (the owner is written per reply).
struct RRSet {
    std::uint32_t offset = 0;
    std::uint16_t count = 0;
    bool present = false; // configured, even when no value was usable
};

// A name of one of the zones served: the configured zone, or a reverse zone (one per /24) its addresses give. One
// cache line each, so a lookup that reaches a node waits on memory once.
struct alignas(64) RecordNode {
    // A set per configured type, at its place in the type table, then the zone's SOA.
    enum Set : std::uint8_t {
        a = placeOf(DNSRecordType::a),
        aaaa = placeOf(DNSRecordType::aaaa),
        cname = placeOf(DNSRecordType::cname),
        ptr = placeOf(DNSRecordType::ptr),
        ns = placeOf(DNSRecordType::ns),
        soa = kDNSRecordTypes.size(),
        setCount
    };
    // The set a query of a wire type asks for, or setCount when none holds that type.
    static constexpr Set setOf(std::uint16_t wireType) {
        if (wireType == DNSWireType::soa)
            return soa;
        const std::size_t place = placeOf(wireType);
        return place < kDNSRecordTypes.size() ? static_cast<Set>(place) : setCount;
    }

    std::uint32_t nameOffset = 0;
    std::uint8_t nameSize = 0;
    // The node the first CNAME record here names, as a node reference of 24 bits (in room the line has spare); 0
    // when the index holds no such name or its reference is larger.
    std::array<std::uint8_t, 3> cnameNode{};
    std::uint32_t zone = 0; // the apex of the zone holding the name, as a node reference
    std::uint32_t cut = 0;  // the delegation at or above the name, as a node reference; 0 when none
    RRSet sets[setCount];
};

class RecordIndex {
public:
    explicit RecordIndex(const DNSServiceConfig& config);

    struct Entry {
        std::string_view name;
        const RecordNode* node = nullptr;
    };
    // The node for a folded wire name, or none; `hash` is the name's own, when already known.
    Entry find(std::string_view name) const { return find(name, hash(name)); }
    Entry find(std::string_view name, std::uint64_t hash) const;
    // The nearest node above a name that has none: it tells the zone and any delegation the name falls under.
    Entry closestEncloser(std::string_view name) const;
    // A node reference of RecordNode::zone or RecordNode::cut.
    Entry node(std::uint32_t reference) const {
        const RecordNode& n = m_nodes[reference - 1];
        return {nameOf(n), &n};
    }
    bool isCut(const RecordNode& node) const { return node.cut != 0 && &m_nodes[node.cut - 1] == &node; }

    // Walks the records of a set.
    template <typename Visit> void forEachRecord(const RRSet& set, Visit&& visit) const {
        std::size_t at = set.offset;
        for (std::uint16_t i = 0; i < set.count; ++i) {
            const std::size_t size = 10 + rdataSizeAt(at);
            visit(std::string_view(m_records).substr(at, size));
            at += size;
        }
    }
    // The wire-form target of a CNAME set.
    std::string_view cnameTarget(const RRSet& set) const {
        return std::string_view(m_records).substr(set.offset + 10, rdataSizeAt(set.offset));
    }
    // The node a node's CNAME names, found when the index was made, or else looked up: find(cnameTarget(...)).
    Entry cnameTargetOf(const RecordNode& node) const {
        if (const std::uint32_t reference = cnameReference(node))
            return this->node(reference);
        return find(cnameTarget(node.sets[RecordNode::cname]));
    }

    // The hash of a folded wire name, for the index and the table its builder keeps.
    static std::uint64_t hash(std::string_view key);

    // A lookup read ahead in three steps, each starting to read what the next needs, for a batch of names looked up
    // soon after: their reads from memory then overlap. Nothing here changes what find() gives.
    // Starts reading the slot of a wire name in any letter case; gives the hash of its folded form.
    std::uint64_t startLookup(std::string_view wire) const;
    // Starts reading the node of the first slot on the name's walk that may be the name's; gives it.
    const RecordNode* continueLookup(std::uint64_t hash) const;
    // Starts reading the node's name and the records of one of its sets (setCount for none).
    void finishLookup(const RecordNode& node, RecordNode::Set set) const;
    // A slot of the open-addressing table: a node reference (0 for an empty slot) and the top half of its name's
    // hash, so most probes that miss never read a name.
    struct Slot {
        std::uint32_t reference = 0;
        std::uint32_t hash = 0;
    };

    const std::string& apex() const { return m_apex; }
    std::uint32_t serial() const { return m_serial; }
    std::size_t nameCount() const { return m_nodes.size(); }
    // In configuration order: each skipped record, and each name the zone cannot hold as configured.
    const std::vector<ConfigFinding>& findings() const { return m_findings; }

private:
    class Builder;

    static std::uint32_t cnameReference(const RecordNode& node) {
        return node.cnameNode[0] | node.cnameNode[1] << 8 | std::uint32_t(node.cnameNode[2]) << 16;
    }
    // Notes in each node with a CNAME (`aliases`, as node references) the node its first record names.
    void linkCnameTargets(const std::vector<std::uint32_t>& aliases);
    std::size_t rdataSizeAt(std::size_t record) const {
        return static_cast<std::uint8_t>(m_records[record + 8]) << 8 | static_cast<std::uint8_t>(m_records[record + 9]);
    }
    std::string_view nameOf(const RecordNode& node) const {
        return std::string_view(m_names).substr(node.nameOffset, node.nameSize);
    }

    std::vector<RecordNode> m_nodes;
    std::vector<Slot> m_table;
    std::string m_names;   // every node's folded wire name, back to back
    std::string m_records; // every record from TYPE to the end of RDATA, grouped by set
    std::string m_apex;    // folded wire form; empty when the zone's name cannot be written
    std::uint32_t m_serial = 0;
    std::vector<ConfigFinding> m_findings;
};

} // namespace dns
