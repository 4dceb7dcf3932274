#include "RecordIndex.h"

#include "DNSPacketCodec.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace dns {

namespace {

using namespace DNSPacketCodec;

std::string recordTail(std::uint16_t type, std::uint32_t ttl, std::string_view rdata) {
    std::string tail;
    tail.reserve(10 + rdata.size());
    appendU16(tail, type);
    appendU16(tail, 1);
    appendU32(tail, ttl);
    appendU16(tail, static_cast<std::uint16_t>(rdata.size()));
    tail.append(rdata);
    return tail;
}

template <std::size_t N> std::string_view bytesView(const std::array<std::uint8_t, N>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), N};
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::uint32_t fnv1a(std::uint32_t hash, std::string_view bytes) {
    for (const char c : bytes) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash ^ 0xFF; // separates consecutive fields
}

const std::string kNameTooLong = "名称超出 DNS 长度限制" + std::string(DNSConfigCheck::kLengthLimits);
const std::string kValueTooLong = "值超出 DNS 长度限制" + std::string(DNSConfigCheck::kLengthLimits);
constexpr std::string_view kReplaced = "同一名称后面的记录取代了它";
constexpr std::string_view kNotIPv4 = "值不是 IPv4 地址";

// One name's records while the index is being built.
struct Draft {
    std::vector<std::string> sets[RecordNode::setCount];
    const DNSRecord* configured[RecordNode::setCount] = {}; // the record a CNAME or PTR set came from
    bool present[RecordNode::setCount] = {};
    std::string name;       // folded wire form
    std::uint32_t self = 0; // this draft's reference: its place in creation order, plus one
    std::uint32_t zone = 0; // the apex of the zone holding the name, as a reference
    std::uint32_t cut = 0;  // the topmost delegation at or above the name, as a reference; 0 when none
};

// The drafts in creation order, in chunks that never move, with a hash index of their names: walking them reads
// memory in order, and a draft's reference is the node reference it gets in the index.
class DraftTable {
public:
    Draft* find(std::string_view name) {
        if (m_slots.empty())
            return nullptr;
        const std::uint64_t h = RecordIndex::hash(name);
        for (std::size_t slot = h & (m_slots.size() - 1);; slot = (slot + 1) & (m_slots.size() - 1)) {
            const Slot& at = m_slots[slot];
            if (at.reference == 0)
                return nullptr;
            if (at.hash == static_cast<std::uint32_t>(h >> 32) && byReference(at.reference).name == name)
                return &byReference(at.reference);
        }
    }
    const Draft* find(std::string_view name) const { return const_cast<DraftTable*>(this)->find(name); }
    Draft& at(std::string_view name) {
        if (Draft* found = find(name))
            return *found;
        if (m_count % kChunk == 0)
            m_chunks.push_back(std::make_unique<Draft[]>(kChunk));
        Draft& draft = (*this)[m_count];
        draft.name = name;
        draft.self = static_cast<std::uint32_t>(++m_count);
        if (m_count * 2 > m_slots.size())
            reserve(m_count * 2);
        else
            insert(draft);
        return draft;
    }
    Draft& byReference(std::uint32_t reference) { return (*this)[reference - 1]; }
    std::size_t size() const { return m_count; }
    // Room in the table for this many names without growing it.
    void reserve(std::size_t names) {
        std::size_t size = 16;
        while (size < names * 2)
            size *= 2;
        if (size <= m_slots.size())
            return;
        m_slots.assign(size, Slot{});
        for (std::size_t i = 0; i < m_count; ++i)
            insert((*this)[i]);
    }
    Draft& operator[](std::size_t i) { return m_chunks[i / kChunk][i % kChunk]; }
    const Draft& operator[](std::size_t i) const { return m_chunks[i / kChunk][i % kChunk]; }

private:
    static constexpr std::size_t kChunk = 1024;
    // Open addressing: the draft's reference (0 for an empty slot) and the top half of its name's hash, so most
    // probes that miss never read a name.
    struct Slot {
        std::uint32_t reference = 0;
        std::uint32_t hash = 0;
    };
    void insert(const Draft& draft) {
        const std::uint64_t h = RecordIndex::hash(draft.name);
        std::size_t slot = h & (m_slots.size() - 1);
        while (m_slots[slot].reference != 0)
            slot = (slot + 1) & (m_slots.size() - 1);
        m_slots[slot] = Slot{draft.self, static_cast<std::uint32_t>(h >> 32)};
    }

    std::vector<std::unique_ptr<Draft[]>> m_chunks;
    std::size_t m_count = 0;
    std::vector<Slot> m_slots;
};

constexpr std::string_view kReverseTree("\x07"
                                        "in-addr\x04"
                                        "arpa\0",
                                        14);

std::size_t labelCount(std::string_view wire) {
    std::size_t count = 0;
    for (std::size_t at = 0; wire[at] != 0; at += 1 + static_cast<std::uint8_t>(wire[at]))
        ++count;
    return count;
}

std::string_view parentOf(std::string_view wire) {
    return wire.substr(1 + static_cast<std::uint8_t>(wire[0]));
}

// The reverse zone an operator would give a reverse name: its /24 (three address labels), or the name itself when
// it names a wider network. None for names outside the reverse tree and for the tree's own top.
std::optional<std::string_view> reverseApex(std::string_view wire) {
    if (!wire.ends_with(kReverseTree))
        return std::nullopt;
    std::size_t labels = labelCount(wire);
    if (labels < 3)
        return std::nullopt;
    while (labels > 5) {
        wire = parentOf(wire);
        --labels;
    }
    return wire;
}

bool labelInZone(std::string_view name, std::string_view apex) {
    if (apex.empty() || name.size() < apex.size())
        return false;
    std::size_t at = 0;
    while (name.size() - at > apex.size())
        at += 1 + static_cast<std::uint8_t>(name[at]);
    return name.size() - at == apex.size() && name.substr(at) == apex;
}

} // namespace

std::uint64_t RecordIndex::hash(std::string_view key) {
    std::uint64_t value = 14695981039346656037ull;
    for (const char c : key) {
        value ^= static_cast<std::uint8_t>(c);
        value *= 1099511628211ull;
    }
    return value ^ (value >> 29);
}

// Gathers the configured records by owner name, completes each zone around them, then packs them into the index.
class RecordIndex::Builder {
public:
    Builder(const DNSServiceConfig& config, std::vector<ConfigFinding>& findings)
        // Resolvers read a TTL with the top bit set as zero (RFC 2181), so the largest we send is 2^31 - 1.
        : m_config(config), m_findings(findings), m_ttl(std::min<std::uint32_t>(config.ttl, 0x7FFFFFFF)),
          m_zone(config.normalizedDomain()), m_apex(wireName(m_zone + ".").value_or(std::string())) {
        // About one name per record and one reverse name per address.
        m_drafts.reserve(config.records.size() * 2 + 16);
    }

    const std::string& apex() const { return m_apex; }

    void add(const DNSRecord& record) {
        switch (record.type) {
        case DNSRecordType::a:
        case DNSRecordType::aaaa:
            addAddress(record);
            break;
        case DNSRecordType::cname:
            addCname(record);
            break;
        case DNSRecordType::ptr:
            addPtr(record);
            break;
        case DNSRecordType::ns:
            addNs(record);
            break;
        }
    }

    // The reverse entries of A records whose data is this zone's: a name at or below a delegation is the child
    // zone's, unless it is glue (an address of the delegation's own name servers), so it gives no reverse data and
    // opens no reverse zone. An explicit PTR record keeps its name whatever the order.
    void addReverseEntries() {
        for (const auto& [reverse, owner] : m_reverseEntries) {
            if (hiddenByCut(owner))
                continue;
            Draft& reverseDraft = m_drafts.at(reverse);
            if (!reverseDraft.present[RecordNode::ptr])
                setOne(reverseDraft, RecordNode::ptr, owner, DNSWireType::ptr);
        }
        m_reverseEntries = {};
    }

    // Gives each zone its SOA and name servers, and each name its zone and delegation; returns the serial.
    std::uint32_t completeZones() {
        const std::uint32_t serial = serialOfConfig();
        const std::string soa = addApexRecords(serial);
        addReverseZoneRecords(soa);
        assignZones();
        assignCuts();
        return serial;
    }

    // A CNAME stands alone at its name (RFC 1034 3.6.2), and the apex holds the SOA and NS: either would hide data.
    void reportHiddenData() {
        std::vector<std::string_view> reported;
        for (const DNSRecord& record : m_config.records) {
            if (record.type != DNSRecordType::cname)
                continue;
            const auto owner = wireName(m_config.absoluteName(record.name));
            const Draft* found = owner ? m_drafts.find(*owner) : nullptr;
            if (!found || std::find(reported.begin(), reported.end(), found->name) != reported.end())
                continue;
            const Draft& draft = *found;
            const bool apex = draft.name == m_apex;
            const bool beside =
                std::any_of(std::begin(draft.present), std::end(draft.present), [&](const bool& present) {
                    return present && &present != &draft.present[RecordNode::cname];
                });
            if (apex || beside) {
                reported.push_back(draft.name);
                const std::string name = m_config.absoluteName(record.name);
                m_findings.push_back(
                    {true, apex ? "区域顶点不能有 CNAME 记录：" + name : "CNAME 记录不能与其他记录同名：" + name});
            }
        }
    }

    // Packs the drafts into flat arrays: a few bytes per name and per record.
    void packInto(RecordIndex& index) const {
        // Nodes are placed in the drafts' order, so a draft's reference is its node's.
        placeNodes(index);
        index.m_names.shrink_to_fit();
        index.m_records.shrink_to_fit();
    }

private:
    // The zone a name belongs to: the configured one, or the reverse zone of a reverse name outside it.
    std::optional<std::string_view> zoneOf(std::string_view wire) const {
        if (labelInZone(wire, m_apex))
            return std::string_view(m_apex);
        return reverseApex(wire);
    }

    void skip(const DNSRecord& record, std::string_view reason) {
        m_findings.push_back({false, "跳过记录 " + std::string(rawValue(record.type)) + " \"" + record.name +
                                         "\" → \"" + record.value + "\"：" + std::string(reason)});
    }

    // The draft of a record's owner, or none when the record is skipped (and named in the findings).
    Draft* draftOf(const DNSRecord& record, const std::string& absolute) {
        const auto wire = wireName(absolute);
        if (!wire) {
            skip(record, kNameTooLong);
            return nullptr;
        }
        if (!zoneOf(*wire)) {
            const std::string_view name = trimmedWhitespace(record.name);
            std::string reason = "名称 " + absolute + " 不在区域 " + m_zone + ". 内";
            if (name.find('.') != std::string_view::npos && !name.ends_with("."))
                reason += dottedHint(name);
            skip(record, reason);
            return nullptr;
        }
        return &m_drafts.at(*wire);
    }

    // An RRset holds each record once, however often it was configured.
    static void addUnique(std::vector<std::string>& set, std::string tail) {
        if (std::find(set.begin(), set.end(), tail) == set.end())
            set.push_back(std::move(tail));
    }

    void setOne(Draft& draft, RecordNode::Set set, const std::string& rdata, std::uint16_t type) const {
        draft.present[set] = true;
        draft.sets[set].assign(1, recordTail(type, m_ttl, rdata));
    }

    // A later CNAME or explicit PTR of the same name replaces the earlier one.
    void replace(Draft& draft, RecordNode::Set set, const DNSRecord& record, const std::string& rdata,
                 std::uint16_t type) {
        if (draft.configured[set])
            skip(*draft.configured[set], kReplaced);
        draft.configured[set] = &record;
        setOne(draft, set, rdata, type);
    }

    void addAddress(const DNSRecord& record) {
        const std::string owner = m_config.absoluteName(record.name);
        Draft* draft = draftOf(record, owner);
        if (!draft)
            return;
        const std::string_view value = trimmedWhitespace(record.value);
        if (record.type == DNSRecordType::aaaa) {
            draft->present[RecordNode::aaaa] = true;
            if (const auto bytes = ipv6Data(value))
                addUnique(draft->sets[RecordNode::aaaa], recordTail(DNSWireType::aaaa, m_ttl, bytesView(*bytes)));
            else
                skip(record, "值不是 IPv6 地址");
            return;
        }
        draft->present[RecordNode::a] = true;
        const auto bytes = ipv4Data(value);
        if (!bytes) {
            skip(record, kNotIPv4);
            return;
        }
        addUnique(draft->sets[RecordNode::a], recordTail(DNSWireType::a, m_ttl, bytesView(*bytes)));
        // The first A record of an address names its reverse entry, once every delegation is known.
        const auto reverseWire = wireName(*reverseIPv4Arpa(value));
        if (reverseWire && zoneOf(*reverseWire))
            m_reverseEntries.emplace_back(*reverseWire, *wireName(owner));
    }

    // A dotted value is an absolute name, as a dotted owner name is: said when that puts it outside the zone.
    void noteDottedValue(const DNSRecord& record, const std::string& absolute, std::string_view wire) {
        const std::string_view value = trimmedWhitespace(record.value);
        if (value.find('.') == std::string_view::npos || value.ends_with(".") || labelInZone(wire, m_apex))
            return;
        m_findings.push_back({false, "记录 " + std::string(rawValue(record.type)) + " \"" + record.name + "\" → \"" +
                                         record.value + "\"：值 " + absolute + " 不在区域 " + m_zone + ". 内" +
                                         dottedHint(value)});
    }

    std::string dottedHint(std::string_view name) const {
        return "（带点的名称按完整域名处理：区域内的名称请写全并以点结尾，如 " + std::string(name) + "." + m_zone +
               ".）";
    }

    // Only the delegation nearest the apex is the zone's: name servers below it are the child's data, and so are
    // the addresses they name.
    bool hiddenByCut(std::string_view owner) const {
        const std::optional<std::string_view> zone = zoneOf(owner);
        const Draft* topmost = nullptr;
        for (std::string_view above = owner; zone && above.size() > zone->size(); above = parentOf(above)) {
            if (const Draft* cut = m_drafts.find(above); cut && cut->present[RecordNode::ns])
                topmost = cut;
        }
        if (!topmost)
            return false;
        const auto& servers = topmost->sets[RecordNode::ns];
        return std::none_of(servers.begin(), servers.end(),
                            [&](const std::string& server) { return std::string_view(server).substr(10) == owner; });
    }

    void addCname(const DNSRecord& record) {
        Draft* draft = draftOf(record, m_config.absoluteName(record.name));
        const std::string absolute = m_config.absoluteName(record.value);
        const auto target = wireName(absolute);
        if (draft && !target) {
            skip(record, kValueTooLong);
        } else if (draft) {
            noteDottedValue(record, absolute, *target);
            replace(*draft, RecordNode::cname, record, *target, DNSWireType::cname);
        }
    }

    void addPtr(const DNSRecord& record) {
        const std::string_view name = trimmedWhitespace(record.name);
        const std::string lower = asciiLowercase(name);
        std::string key;
        if (lower.find("in-addr.arpa") != std::string::npos) {
            key = endsWith(name, ".") ? lower : lower + ".";
        } else if (const auto reverse = reverseIPv4Arpa(name)) {
            // Four parts name an address, and only a real one has a reverse name.
            if (!ipv4Data(name)) {
                skip(record, "名称不是有效的 IPv4 地址");
                return;
            }
            key = *reverse;
        } else {
            key = m_config.absoluteName(name);
        }
        const std::string value = asciiLowercase(record.value);
        const std::string absolute = endsWith(value, ".") ? value : m_config.absoluteName(record.value);
        const auto target = wireName(absolute);
        Draft* draft = draftOf(record, key);
        if (draft && !target) {
            skip(record, kValueTooLong);
        } else if (draft) {
            noteDottedValue(record, absolute, *target);
            replace(*draft, RecordNode::ptr, record, *target, DNSWireType::ptr);
        }
    }

    void addNs(const DNSRecord& record) {
        Draft* draft = draftOf(record, m_config.absoluteName(record.name));
        const std::string absolute = m_config.absoluteName(record.value);
        const auto target = wireName(absolute);
        if (draft && !target) {
            skip(record, kValueTooLong);
        } else if (draft) {
            noteDottedValue(record, absolute, *target);
            draft->present[RecordNode::ns] = true;
            addUnique(draft->sets[RecordNode::ns], recordTail(DNSWireType::ns, m_ttl, *target));
        }
    }

    std::uint32_t serialOfConfig() const {
        std::uint32_t serial = 2166136261u;
        serial = fnv1a(serial, m_zone);
        serial = fnv1a(serial, std::to_string(m_ttl));
        for (const DNSRecord& record : m_config.records) {
            serial = fnv1a(serial, rawValue(record.type));
            serial = fnv1a(serial, record.name);
            serial = fnv1a(serial, record.value);
        }
        return serial;
    }

    // The apex's SOA, and a name server when none is configured; returns the SOA's data.
    std::string addApexRecords(std::uint32_t serial) {
        Draft& apexDraft = m_drafts.at(m_apex);
        const std::string ns1 = *wireName("ns1." + m_zone + ".");
        if (apexDraft.sets[RecordNode::ns].empty()) {
            apexDraft.present[RecordNode::ns] = true;
            apexDraft.sets[RecordNode::ns].push_back(recordTail(DNSWireType::ns, m_ttl, ns1));
        }
        // The primary server is the zone's first name server, configured or not (RFC 1035 3.3.13).
        std::string soa(std::string_view(apexDraft.sets[RecordNode::ns].front()).substr(10));
        soa += *wireName("hostmaster." + m_zone + ".");
        appendU32(soa, serial);
        appendU32(soa, 3600);
        appendU32(soa, 600);
        appendU32(soa, 86400);
        appendU32(soa, m_ttl);
        setOne(apexDraft, RecordNode::soa, soa, DNSWireType::soa);
        return soa;
    }

    // Each reverse zone has the zone's own SOA and name servers: this server is its master.
    void addReverseZoneRecords(const std::string& soa) {
        const std::vector<std::string> apexNs = m_drafts.find(m_apex)->sets[RecordNode::ns];
        for (std::size_t i = 0, count = m_drafts.size(); i < count; ++i) {
            const std::string_view reverse = *zoneOf(m_drafts[i].name);
            if (reverse == m_apex)
                continue;
            Draft& reverseDraft = m_drafts.at(reverse);
            if (reverseDraft.present[RecordNode::soa])
                continue;
            setOne(reverseDraft, RecordNode::soa, soa, DNSWireType::soa);
            if (!reverseDraft.present[RecordNode::ns]) {
                reverseDraft.present[RecordNode::ns] = true;
                reverseDraft.sets[RecordNode::ns] = apexNs;
            }
        }
    }

    // Every name of a zone exists, and so does each name between it and the zone's apex.
    void assignZones() {
        for (std::size_t i = 0, count = m_drafts.size(); i < count; ++i) {
            const Draft& apex = *m_drafts.find(*zoneOf(m_drafts[i].name));
            const std::uint32_t zone = apex.self;
            const std::size_t apexSize = apex.name.size();
            m_drafts[i].zone = zone;
            for (std::string_view above = m_drafts[i].name; above.size() > apexSize;) {
                above = parentOf(above);
                Draft& ancestor = m_drafts.at(above);
                if (ancestor.zone != 0)
                    break;
                ancestor.zone = zone;
            }
        }
    }

    // An NS record below an apex hands the names at and below it to other servers (RFC 1034 4.2.1).
    void assignCuts() {
        for (std::size_t i = 0; i < m_drafts.size(); ++i) {
            Draft& draft = m_drafts[i];
            const std::size_t apexSize = m_drafts.byReference(draft.zone).name.size();
            for (std::string_view above = draft.name; above.size() > apexSize; above = parentOf(above)) {
                if (const Draft& at = *m_drafts.find(above); at.present[RecordNode::ns])
                    draft.cut = at.self;
            }
        }
    }

    // Each draft becomes a node and its records, and the node a slot of the open-addressing table.
    void placeNodes(RecordIndex& index) const {
        index.m_nodes.reserve(m_drafts.size());
        std::size_t tableSize = 16;
        while (tableSize < m_drafts.size() * 2)
            tableSize *= 2;
        index.m_table.assign(tableSize, 0);
        for (std::size_t d = 0; d < m_drafts.size(); ++d) {
            const Draft& draft = m_drafts[d];
            const std::string& name = draft.name;
            RecordNode node;
            node.zone = draft.zone;
            node.cut = draft.cut;
            node.nameOffset = static_cast<std::uint32_t>(index.m_names.size());
            node.nameSize = static_cast<std::uint8_t>(name.size());
            index.m_names += name;
            for (int set = 0; set < RecordNode::setCount; ++set) {
                node.sets[set].present = draft.present[set];
                node.sets[set].offset = static_cast<std::uint32_t>(index.m_records.size());
                node.sets[set].count =
                    static_cast<std::uint16_t>(std::min<std::size_t>(draft.sets[set].size(), 0xFFFF));
                for (std::size_t i = 0; i < node.sets[set].count; ++i)
                    index.m_records += draft.sets[set][i];
            }
            std::size_t slot = hash(name) & (tableSize - 1);
            while (index.m_table[slot] != 0)
                slot = (slot + 1) & (tableSize - 1);
            index.m_nodes.push_back(node);
            index.m_table[slot] = static_cast<std::uint32_t>(index.m_nodes.size());
        }
    }

    const DNSServiceConfig& m_config;
    std::vector<ConfigFinding>& m_findings;
    const std::uint32_t m_ttl;
    const std::string m_zone;
    const std::string m_apex; // folded wire form; empty when the zone's name cannot be written
    DraftTable m_drafts;
    std::vector<std::pair<std::string, std::string>> m_reverseEntries; // reverse name, A record's owner
};

RecordIndex::RecordIndex(const DNSServiceConfig& config) {
    Builder builder(config, m_findings);
    m_apex = builder.apex();
    for (const DNSRecord& record : config.records)
        builder.add(record);
    builder.addReverseEntries();
    if (!m_apex.empty())
        m_serial = builder.completeZones();
    builder.reportHiddenData();
    builder.packInto(*this);
}

RecordIndex::Entry RecordIndex::find(std::string_view name) const {
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t slot = hash(name) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t index = m_table[slot];
        if (index == 0)
            return {};
        const RecordNode& node = m_nodes[index - 1];
        const std::string_view candidate = nameOf(node);
        if (candidate == name)
            return {candidate, &node};
    }
}

RecordIndex::Entry RecordIndex::closestEncloser(std::string_view name) const {
    while (name.size() > 1) {
        name = parentOf(name);
        if (const Entry entry = find(name); entry.node)
            return entry;
    }
    return {};
}

} // namespace dns
