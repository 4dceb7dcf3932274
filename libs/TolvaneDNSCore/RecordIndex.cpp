#include "RecordIndex.h"

#include "DNSPacketCodec.h"
#include "LargePages.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>

namespace dns {

namespace {

using namespace DNSPacketCodec;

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

constexpr std::string_view kReplaced = "同一名称后面的记录取代了它";

// Bytes kept in place while the index is being built: chunks that never move, so a view of them stays valid.
class ByteArena {
public:
    // A zone expected to fill at least half such a chunk starts with chunks large enough for 2 MB pages.
    void expect(std::size_t bytes) {
        if (m_chunks.empty() && bytes >= kLargeStart / 2)
            m_chunkSize = kLargeStart;
    }
    std::string_view add(std::string_view bytes) {
        char* at = reserve(bytes.size());
        std::memcpy(at, bytes.data(), bytes.size());
        return {at, bytes.size()};
    }
    // Room for `size` bytes (at most the smallest chunk) to be written in place.
    char* reserve(std::size_t size) {
        m_total += size;
        if (m_chunks.empty() || m_chunkSize - m_used < size) {
            // Chunks grow with the zone: a small zone keeps a small arena, a large one gets few large chunks.
            if (!m_chunks.empty())
                m_chunkSize = std::min(m_chunkSize * 2, kLargestChunk);
            m_chunks.push_back(largePageRoom(m_chunkSize));
            m_sizes.push_back(m_chunkSize);
            m_used = 0;
        }
        char* at = reinterpret_cast<char*>(m_chunks.back().get()) + m_used;
        m_used += size;
        return at;
    }

    std::size_t total() const { return m_total; }
    // Hands back every chunk before the one holding `at`: nothing reads their bytes any more.
    void releaseBefore(const char* at) {
        const auto address = reinterpret_cast<std::uintptr_t>(at);
        for (; m_released < m_chunks.size(); ++m_released) {
            const auto begin = reinterpret_cast<std::uintptr_t>(m_chunks[m_released].get());
            if (address >= begin && address < begin + m_sizes[m_released])
                return;
            m_chunks[m_released].reset();
        }
    }

private:
    static constexpr std::size_t kLargestChunk = 16 << 20;
    static constexpr std::size_t kLargeStart = 2 * kLargePage;
    std::size_t m_chunkSize = 256 << 10;
    std::vector<LargePageRoom> m_chunks;
    std::vector<std::size_t> m_sizes; // of each chunk
    std::size_t m_released = 0;       // chunks handed back, from the first
    std::size_t m_total = 0;          // bytes ever asked for
    std::size_t m_used = 0;
};

// A record of a set while the index is being built: its bytes from TYPE to the end of RDATA, and the next record
// of the same set.
struct DraftRecord {
    const char* bytes = nullptr;
    std::uint16_t size = 0;
    std::uint32_t next = 0; // place in the record list plus one; 0 at the end
};

// One name's records while the index is being built: a few words, its name and records kept in the builder's
// arena and record list.
struct Draft {
    const char* nameBytes = nullptr;
    std::uint8_t nameSize = 0;
    bool present[RecordNode::setCount] = {};
    std::uint32_t sets[RecordNode::setCount] = {}; // each set's first record in the record list plus one; 0 empty
    std::uint32_t configured[2] = {}; // the record the CNAME and the PTR set came from, as its place plus one
    std::uint32_t self = 0;           // this draft's reference: its place in creation order, plus one
    std::uint32_t zone = 0;           // the apex of the zone holding the name, as a reference
    std::uint32_t cut = 0;            // the topmost delegation at or above the name, as a reference; 0 when none

    std::string_view name() const { return {nameBytes, nameSize}; }
};
// Drafts live in raw chunks and are never destroyed one by one.
static_assert(std::is_trivially_destructible_v<Draft>);

// The drafts in creation order, in chunks that never move, with a hash index of their names: walking them reads
// memory in order, and a draft's reference is the node reference it gets in the index.
class DraftTable {
public:
    Draft* find(std::string_view name) {
        if (m_slots.empty())
            return nullptr;
        const std::uint64_t h = RecordIndex::hash(name);
        const std::uint32_t reference = m_slots[probe(name, h)].reference;
        return reference ? &byReference(reference) : nullptr;
    }
    const Draft* find(std::string_view name) const { return const_cast<DraftTable*>(this)->find(name); }
    Draft& at(std::string_view name) {
        const std::uint64_t h = RecordIndex::hash(name);
        // The slot that holds the name, or the empty one where it goes: one walk serves the lookup and the insert.
        const std::size_t slot = m_slots.empty() ? 0 : probe(name, h);
        if (!m_slots.empty() && m_slots[slot].reference != 0)
            return byReference(m_slots[slot].reference);
        if (m_count % m_chunkDrafts == 0) {
            // Raw room: a draft is made where it is first used, so pages no draft reaches stay untouched.
            m_chunks.push_back(largePageRoom(m_chunkDrafts * sizeof(Draft)));
        }
        Draft& draft = *new (&(*this)[m_count]) Draft{};
        const std::string_view kept = m_names.add(name);
        draft.nameBytes = kept.data();
        draft.nameSize = static_cast<std::uint8_t>(kept.size());
        m_nameBytes += kept.size();
        draft.self = static_cast<std::uint32_t>(++m_count);
        if (m_count * 2 > m_slots.size())
            reserve(m_count * 2);
        else
            m_slots[slot] = RecordIndex::Slot{draft.self, static_cast<std::uint32_t>(h >> 32)};
        return draft;
    }
    // Starts reading the slot where a name's walk begins: a lookup of it soon after need not wait for memory.
    void prefetch(std::string_view name) const {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[RecordIndex::hash(name) & (m_slots.size() - 1)]);
    }
    Draft& byReference(std::uint32_t reference) { return (*this)[reference - 1]; }
    const Draft& byReference(std::uint32_t reference) const { return (*this)[reference - 1]; }
    std::size_t size() const { return m_count; }
    std::size_t nameBytes() const { return m_nameBytes; }
    // Room in the table for this many names without growing it.
    void reserve(std::size_t names) {
        // A large zone takes its drafts in chunks large enough for 2 MB pages.
        if (m_chunks.empty() && names >= 2 * kLargeChunk)
            m_chunkDrafts = kLargeChunk;
        m_names.expect(names * 16);
        std::size_t size = 16;
        while (size < names * 2)
            size *= 2;
        if (size <= m_slots.size())
            return;
        m_slots = {};
        m_slots.reserve(size);
        adviseLargePages(m_slots.data(), size * sizeof(RecordIndex::Slot));
        m_slots.assign(size, RecordIndex::Slot{});
        for (std::size_t i = 0; i < m_count; ++i)
            insert((*this)[i]);
    }
    Draft& operator[](std::size_t i) {
        return reinterpret_cast<Draft*>(m_chunks[i / m_chunkDrafts].get())[i % m_chunkDrafts];
    }
    const Draft& operator[](std::size_t i) const {
        return reinterpret_cast<const Draft*>(m_chunks[i / m_chunkDrafts].get())[i % m_chunkDrafts];
    }
    // The index's table is this one: a draft's reference is its node's.
    std::vector<RecordIndex::Slot> takeSlots() { return std::move(m_slots); }
    // Hands back a chunk of drafts, and the names of the drafts before it, once every draft in it has been read
    // for the last time.
    void releaseChunkOf(std::size_t i) {
        m_names.releaseBefore((*this)[i].nameBytes);
        m_chunks[i / m_chunkDrafts].reset();
    }
    // Whether a draft is the last of its chunk.
    bool endsChunk(std::size_t i) const { return (i + 1) % m_chunkDrafts == 0; }

private:
    // The slot of `name`, or the first empty slot on its way; the table is never full.
    std::size_t probe(std::string_view name, std::uint64_t h) {
        for (std::size_t slot = h & (m_slots.size() - 1);; slot = (slot + 1) & (m_slots.size() - 1)) {
            const RecordIndex::Slot& at = m_slots[slot];
            if (at.reference == 0 ||
                (at.hash == static_cast<std::uint32_t>(h >> 32) && byReference(at.reference).name() == name))
                return slot;
        }
    }
    void insert(const Draft& draft) {
        const std::uint64_t h = RecordIndex::hash(draft.name());
        std::size_t slot = h & (m_slots.size() - 1);
        while (m_slots[slot].reference != 0)
            slot = (slot + 1) & (m_slots.size() - 1);
        m_slots[slot] = RecordIndex::Slot{draft.self, static_cast<std::uint32_t>(h >> 32)};
    }

    static constexpr std::size_t kLargeChunk = 4 * kLargePage / sizeof(Draft);
    std::size_t m_chunkDrafts = 16384;
    std::vector<LargePageRoom> m_chunks; // room for m_chunkDrafts drafts each
    std::size_t m_count = 0;
    std::size_t m_nameBytes = 0;
    std::vector<RecordIndex::Slot> m_slots;
    ByteArena m_names;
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

// Four numbers such as 10.0.0.5, the way an address is given plainly; not a name that merely has four labels.
bool writtenAsAddress(std::string_view name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool labelInZone(std::string_view name, std::string_view apex) {
    if (apex.empty() || name.size() < apex.size())
        return false;
    std::size_t at = 0;
    while (name.size() - at > apex.size())
        at += 1 + static_cast<std::uint8_t>(name[at]);
    return name.size() - at == apex.size() && name.substr(at) == apex;
}

// Whether two names are the same bytes, a word at a time: names are short, and a call to compare them costs more.
bool sameName(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    if (size < 8)
        return std::memcmp(a.data(), b.data(), size) == 0;
    std::uint64_t x, y;
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if (x != y)
            return false;
    }
    std::memcpy(&x, a.data() + size - 8, 8);
    std::memcpy(&y, b.data() + size - 8, 8);
    return x == y;
}

// The index's hash of a name's bytes, each word passed through `word` first.
template <typename Word> std::uint64_t hashWords(const char* data, std::size_t size, Word word) {
    // Eight bytes a step, then a full mix, so both the low bits (the slot) and the high ones (the check) vary.
    std::uint64_t value = 0x9E3779B97F4A7C15ull ^ size;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, data + at, 8);
        value = (value ^ word(bytes)) * 0xBF58476D1CE4E5B9ull;
        value ^= value >> 31;
    }
    std::uint64_t rest = 0;
    if (at < size) {
        if (size >= 8) {
            // The last eight bytes, shifted down to the ones left: the tail as if copied alone, without a call.
            std::memcpy(&rest, data + size - 8, 8);
            rest >>= 8 * (8 - (size - at));
        } else {
            std::memcpy(&rest, data, size);
        }
    }
    value = (value ^ word(rest)) * 0x94D049BB133111EBull;
    value ^= value >> 29;
    value *= 0xBF58476D1CE4E5B9ull;
    return value ^ (value >> 32);
}

} // namespace

std::uint64_t RecordIndex::hash(std::string_view key) {
    return hashWords(key.data(), key.size(), [](std::uint64_t word) { return word; });
}

std::uint64_t RecordIndex::startLookup(std::string_view wire) const {
    // Folding each word as it is read gives the hash of the folded name: a label's length byte is below 'A'.
    const std::uint64_t h = hashWords(wire.data(), wire.size(), foldWord);
    __builtin_prefetch(&m_table[h & (m_table.size() - 1)]);
    return h;
}

const RecordNode* RecordIndex::continueLookup(std::uint64_t h) const {
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
        const Slot& at = m_table[slot];
        if (at.reference == 0)
            return nullptr;
        if (at.hash == static_cast<std::uint32_t>(h >> 32)) {
            const RecordNode* node = &m_nodes[at.reference - 1];
            __builtin_prefetch(node);
            return node;
        }
    }
}

void RecordIndex::finishLookup(const RecordNode& node, RecordNode::Set set) const {
    __builtin_prefetch(m_names.data() + node.nameOffset);
    if (set != RecordNode::setCount)
        __builtin_prefetch(m_records.data() + node.sets[set].offset);
    // An alias is answered from its target too.
    if (const std::uint32_t target = cnameReference(node); target && set != RecordNode::cname) {
        const RecordNode& next = m_nodes[target - 1];
        __builtin_prefetch(&next);
        __builtin_prefetch(m_records.data() + node.sets[RecordNode::cname].offset);
    }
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
        m_recordBytes.expect(config.records.size() * 24);
        m_records.reserve(config.records.size() * 2 + 16);
        adviseLargePages(m_records.data(), m_records.capacity() * sizeof(DraftRecord));
        m_reverseEntries.reserve(config.records.size());
        adviseLargePages(m_reverseEntries.data(), m_reverseEntries.capacity() * sizeof(m_reverseEntries[0]));
        m_owners.assign(config.records.size(), 0);
    }

    const std::string& apex() const { return m_apex; }

    // Names are looked up this many records before they are added, so the table's memory is read meanwhile.
    static constexpr std::size_t kLookAhead = 8;
    void prefetchOwner(const DNSRecord& record) {
        if (plainWire(record.name, m_aheadWire))
            m_drafts.prefetch(m_aheadWire);
    }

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
        for (std::size_t i = 0; i < m_reverseEntries.size(); ++i) {
            if (i + kLookAhead < m_reverseEntries.size()) {
                char ahead[kReverseNameSize];
                m_drafts.prefetch(reverseName(m_reverseEntries[i + kLookAhead].second, ahead));
            }
            const auto& [ownerReference, address] = m_reverseEntries[i];
            const std::string_view owner = m_drafts.byReference(ownerReference).name();
            char buffer[kReverseNameSize];
            const std::string_view reverse = reverseName(address, buffer);
            if (m_delegates && hiddenByCut(owner))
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
            if (!found || std::find(reported.begin(), reported.end(), found->name()) != reported.end())
                continue;
            const Draft& draft = *found;
            const bool apex = draft.name() == m_apex;
            const bool beside =
                std::any_of(std::begin(draft.present), std::end(draft.present), [&](const bool& present) {
                    return present && &present != &draft.present[RecordNode::cname];
                });
            if (apex || beside) {
                reported.push_back(draft.name());
                const std::string name = DNSConfigCheck::shown(m_config.absoluteName(record.name));
                m_findings.push_back(
                    {true, apex ? "区域顶点不能有 CNAME 记录：" + name : "CNAME 记录不能与其他记录同名：" + name});
            }
        }
        // Data at or below a delegation is the child zone's: a resolver asking for it is referred there. Only the
        // delegation's own name servers, and the addresses of the servers it names (glue), are served from here.
        for (std::size_t i = 0; i < m_owners.size(); ++i) {
            if (m_owners[i] == 0)
                continue;
            const Draft& draft = m_drafts.byReference(m_owners[i]);
            if (draft.cut == 0)
                continue;
            const DNSRecord& record = m_config.records[i];
            const Draft& cut = m_drafts.byReference(draft.cut);
            if (&cut == &draft && record.type == DNSRecordType::ns)
                continue;
            if (record.type == DNSRecordType::a || record.type == DNSRecordType::aaaa) {
                bool glue = false;
                forEach(cut.sets[RecordNode::ns],
                        [&](std::string_view server) { glue |= server.substr(10) == draft.name(); });
                if (glue)
                    continue;
            }
            skip(record, "名称属于委派出去的 " + nameText(cut.name()) + "，由那里的服务器回答");
        }
    }

    // Packs the drafts into flat arrays: a few bytes per name and per record. Gives the nodes that hold a CNAME.
    std::vector<std::uint32_t> packInto(RecordIndex& index) {
        // Nodes are placed in the drafts' order, so a draft's reference is its node's.
        return placeNodes(index);
    }

private:
    // The zone a name belongs to: the configured one, or the reverse zone of a reverse name outside it.
    std::optional<std::string_view> zoneOf(std::string_view wire) const {
        if (labelInZone(wire, m_apex))
            return std::string_view(m_apex);
        return reverseApex(wire);
    }

    // A record as its message names it.
    static std::string described(const DNSRecord& record) {
        using DNSConfigCheck::shown;
        return std::string(rawValue(record.type)) + " \"" + shown(record.name) + "\" → \"" + shown(record.value) + "\"";
    }

    void skip(const DNSRecord& record, std::string_view reason) {
        m_owners[static_cast<std::size_t>(&record - m_config.records.data())] = 0;
        m_findings.push_back({false, "跳过记录 " + described(record) + "：" + std::string(reason)});
    }
    void skip(const DNSRecord& record, RecordProblem problem) { skip(record, messageText(problem)); }

    // The draft of a record's owner, or none when the record is skipped (and named in the findings).
    Draft* draftOf(const DNSRecord& record, const std::string& absolute) {
        const auto wire = wireName(absolute);
        if (!wire) {
            skip(record, RecordProblem::nameTooLong);
            return nullptr;
        }
        if (!zoneOf(*wire)) {
            const std::string_view name = trimmedWhitespace(record.name);
            std::string reason = "名称 " + DNSConfigCheck::shown(absolute) + " 不在区域 " + m_zone + ". 内";
            if (name.find('.') != std::string_view::npos && !name.ends_with("."))
                reason += dottedHint(name);
            skip(record, reason);
            return nullptr;
        }
        Draft& draft = m_drafts.at(*wire);
        m_owners[static_cast<std::size_t>(&record - m_config.records.data())] = draft.self;
        return &draft;
    }

    // A record from TYPE to the end of RDATA, kept in the arena.
    std::string_view tail(std::uint16_t type, std::string_view rdata) {
        char* at = m_recordBytes.reserve(10 + rdata.size());
        const std::uint8_t head[10] = {static_cast<std::uint8_t>(type >> 8),
                                       static_cast<std::uint8_t>(type),
                                       0,
                                       1,
                                       static_cast<std::uint8_t>(m_ttl >> 24),
                                       static_cast<std::uint8_t>(m_ttl >> 16),
                                       static_cast<std::uint8_t>(m_ttl >> 8),
                                       static_cast<std::uint8_t>(m_ttl),
                                       static_cast<std::uint8_t>(rdata.size() >> 8),
                                       static_cast<std::uint8_t>(rdata.size())};
        std::memcpy(at, head, 10);
        std::memcpy(at + 10, rdata.data(), rdata.size());
        return {at, 10 + rdata.size()};
    }

    // Each record of a set, in order.
    template <typename Visit> void forEach(std::uint32_t set, Visit&& visit) const {
        for (std::uint32_t at = set; at != 0; at = m_records[at - 1].next)
            visit(std::string_view(m_records[at - 1].bytes, m_records[at - 1].size));
    }
    std::uint32_t newRecord(std::string_view bytes) {
        m_records.push_back({bytes.data(), static_cast<std::uint16_t>(bytes.size()), 0});
        return static_cast<std::uint32_t>(m_records.size());
    }

    // The draft of a record's owner: a plain label under the zone, as most owners are, goes straight to its wire
    // form; any other name takes the general rule.
    Draft* ownerDraft(const DNSRecord& record) {
        if (!plainWire(record.name, m_wire))
            return draftOf(record, m_config.absoluteName(record.name));
        Draft& draft = m_drafts.at(m_wire);
        m_owners[static_cast<std::size_t>(&record - m_config.records.data())] = draft.self;
        return &draft;
    }

    // The wire form of a plain label under the zone, or false for any other name.
    bool plainWire(std::string_view name, std::string& wire) const {
        if (name.empty() || name.size() > 63 || m_apex.empty() || name.size() + 1 + m_apex.size() > 255 || name == "@")
            return false;
        wire.assign(1, static_cast<char>(name.size()));
        for (const char c : name) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte <= 0x20 || byte >= 0x7F || c == '.')
                return false;
            wire += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        }
        wire += m_apex;
        return true;
    }

    // An RRset holds each record once, however often it was configured.
    void addUnique(std::uint32_t& set, std::uint16_t type, std::string_view rdata) {
        const std::string_view made = tail(type, rdata);
        std::uint32_t* link = &set;
        while (*link != 0) {
            const DraftRecord& record = m_records[*link - 1];
            if (std::string_view(record.bytes, record.size) == made)
                return;
            link = &m_records[*link - 1].next;
        }
        *link = newRecord(made);
    }

    void setOne(Draft& draft, RecordNode::Set set, std::string_view rdata, std::uint16_t type) {
        draft.present[set] = true;
        draft.sets[set] = newRecord(tail(type, rdata));
    }

    // A later CNAME or explicit PTR of the same name replaces the earlier one.
    void replace(Draft& draft, RecordNode::Set set, const DNSRecord& record, const std::string& rdata,
                 std::uint16_t type) {
        std::uint32_t& configured = draft.configured[set == RecordNode::cname ? 0 : 1];
        if (configured)
            skip(m_config.records[configured - 1], kReplaced);
        configured = static_cast<std::uint32_t>(&record - m_config.records.data()) + 1;
        setOne(draft, set, rdata, type);
    }

    void addAddress(const DNSRecord& record) {
        Draft* draft = ownerDraft(record);
        if (!draft)
            return;
        const std::string_view value = trimmedWhitespace(record.value);
        if (record.type == DNSRecordType::aaaa) {
            draft->present[RecordNode::aaaa] = true;
            if (const auto bytes = ipv6Data(value))
                addUnique(draft->sets[RecordNode::aaaa], DNSWireType::aaaa, bytesView(*bytes));
            else
                skip(record, RecordProblem::valueNotIPv6);
            return;
        }
        draft->present[RecordNode::a] = true;
        const auto bytes = ipv4Data(value);
        if (!bytes) {
            skip(record, RecordProblem::valueNotIPv4);
            return;
        }
        addUnique(draft->sets[RecordNode::a], DNSWireType::a, bytesView(*bytes));
        // The first A record of an address names its reverse entry, once every delegation is known.
        char buffer[kReverseNameSize];
        if (zoneOf(reverseName(*bytes, buffer)))
            m_reverseEntries.emplace_back(draft->self, *bytes);
    }

    // A dotted value is an absolute name, as a dotted owner name is: said when that puts it outside the zone.
    void noteDottedValue(const DNSRecord& record, const std::string& absolute, std::string_view wire) {
        const std::string_view value = trimmedWhitespace(record.value);
        if (value.find('.') == std::string_view::npos || value.ends_with(".") || labelInZone(wire, m_apex))
            return;
        m_findings.push_back({false, "记录 " + described(record) + "：值 " + DNSConfigCheck::shown(absolute) +
                                         " 不在区域 " + m_zone + ". 内" + dottedHint(value)});
    }

    std::string dottedHint(std::string_view name) const {
        return "（带点的名称按完整域名处理：区域内的名称请写全并以点结尾，如 " + DNSConfigCheck::shown(name) + "." +
               m_zone + ".）";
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
        bool glue = false;
        forEach(topmost->sets[RecordNode::ns], [&](std::string_view server) { glue |= server.substr(10) == owner; });
        return !glue;
    }

    void addCname(const DNSRecord& record) {
        Draft* draft = ownerDraft(record);
        const std::string absolute = m_config.absoluteName(record.value);
        const auto target = wireName(absolute);
        if (draft && !target) {
            skip(record, RecordProblem::valueTooLong);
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
        } else if (const auto reverse = writtenAsAddress(name) ? reverseIPv4Arpa(name) : std::nullopt) {
            // Four numbers name an address, and only a real one has a reverse name.
            if (!ipv4Data(name)) {
                skip(record, RecordProblem::nameNotIPv4);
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
            skip(record, RecordProblem::valueTooLong);
        } else if (draft) {
            noteDottedValue(record, absolute, *target);
            replace(*draft, RecordNode::ptr, record, *target, DNSWireType::ptr);
        }
    }

    void addNs(const DNSRecord& record) {
        Draft* draft = ownerDraft(record);
        const std::string absolute = m_config.absoluteName(record.value);
        const auto target = wireName(absolute);
        if (draft && !target) {
            skip(record, RecordProblem::valueTooLong);
        } else if (draft) {
            noteDottedValue(record, absolute, *target);
            m_delegates |= draft->name() != m_apex;
            draft->present[RecordNode::ns] = true;
            addUnique(draft->sets[RecordNode::ns], DNSWireType::ns, *target);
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
        if (apexDraft.sets[RecordNode::ns] == 0) {
            apexDraft.present[RecordNode::ns] = true;
            addUnique(apexDraft.sets[RecordNode::ns], DNSWireType::ns, ns1);
        }
        // The primary server is the zone's first name server, configured or not (RFC 1035 3.3.13).
        const DraftRecord& primary = m_records[apexDraft.sets[RecordNode::ns] - 1];
        std::string soa(std::string_view(primary.bytes, primary.size).substr(10));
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
        // The reverse zones share the apex's list of name servers: nothing is added to it from here on.
        const std::uint32_t apexNs = m_drafts.find(m_apex)->sets[RecordNode::ns];
        std::size_t apexNsBytes = 0;
        forEach(apexNs, [&](std::string_view record) { apexNsBytes += record.size(); });
        std::string_view done; // names come in runs of one reverse zone
        for (std::size_t i = 0, count = m_drafts.size(); i < count; ++i) {
            const std::string_view reverse = *zoneOf(m_drafts[i].name());
            if (reverse == m_apex || reverse == done)
                continue;
            done = reverse;
            Draft& reverseDraft = m_drafts.at(reverse);
            if (reverseDraft.present[RecordNode::soa])
                continue;
            setOne(reverseDraft, RecordNode::soa, soa, DNSWireType::soa);
            if (!reverseDraft.present[RecordNode::ns]) {
                reverseDraft.present[RecordNode::ns] = true;
                reverseDraft.sets[RecordNode::ns] = apexNs;
                m_sharedRecordBytes += apexNsBytes;
            }
        }
    }

    // Every name of a zone exists, and so does each name between it and the zone's apex.
    void assignZones() {
        const Draft* apex = nullptr; // names come in runs of one zone
        for (std::size_t i = 0, count = m_drafts.size(); i < count; ++i) {
            const std::string_view zoneName = *zoneOf(m_drafts[i].name());
            if (!apex || apex->name() != zoneName)
                apex = m_drafts.find(zoneName);
            const std::uint32_t zone = apex->self;
            const std::size_t apexSize = apex->nameSize;
            m_drafts[i].zone = zone;
            // The apex gets its zone as a name of its own.
            for (std::string_view above = m_drafts[i].name(); above.size() > apexSize;) {
                above = parentOf(above);
                if (above.size() == apexSize)
                    break;
                Draft& ancestor = m_drafts.at(above);
                if (ancestor.zone != 0)
                    break;
                ancestor.zone = zone;
            }
        }
    }

    // An NS record below an apex hands the names at and below it to other servers (RFC 1034 4.2.1).
    void assignCuts() {
        if (!m_delegates)
            return;
        for (std::size_t i = 0; i < m_drafts.size(); ++i) {
            Draft& draft = m_drafts[i];
            const std::size_t apexSize = m_drafts.byReference(draft.zone).nameSize;
            if (draft.nameSize > apexSize && draft.present[RecordNode::ns])
                draft.cut = draft.self;
            for (std::string_view above = parentOf(draft.name()); above.size() > apexSize; above = parentOf(above)) {
                if (const Draft& at = *m_drafts.find(above); at.present[RecordNode::ns])
                    draft.cut = at.self;
            }
        }
    }

    // Each draft becomes a node and its records; the drafts' table becomes the index's. Each chunk of drafts is
    // handed back once placed, so the drafts and the nodes are not both held whole.
    std::vector<std::uint32_t> placeNodes(RecordIndex& index) {
        std::vector<std::uint32_t> aliases;
        // Every record placed was made once, or is a shared name server list placed once more per reverse zone.
        const std::size_t recordBytes = m_recordBytes.total() + m_sharedRecordBytes;
        index.m_nodes.reserve(m_drafts.size());
        adviseLargePages(index.m_nodes.data(), index.m_nodes.capacity() * sizeof(RecordNode));
        index.m_names.reserve(m_drafts.nameBytes());
        adviseLargePages(index.m_names.data(), index.m_names.capacity());
        index.m_records.reserve(recordBytes);
        adviseLargePages(index.m_records.data(), index.m_records.capacity());
        for (std::size_t d = 0; d < m_drafts.size(); ++d) {
            const Draft& draft = m_drafts[d];
            RecordNode& node = index.m_nodes.emplace_back();
            node.zone = draft.zone;
            node.cut = draft.cut;
            node.nameOffset = static_cast<std::uint32_t>(index.m_names.size());
            node.nameSize = draft.nameSize;
            index.m_names += draft.name();
            for (int set = 0; set < RecordNode::setCount; ++set) {
                RRSet& placed = node.sets[set];
                placed.present = draft.present[set];
                placed.offset = static_cast<std::uint32_t>(index.m_records.size());
                forEach(draft.sets[set], [&](std::string_view record) {
                    if (placed.count < 0xFFFF) {
                        index.m_records += record;
                        ++placed.count;
                    }
                });
            }
            if (node.sets[RecordNode::cname].count > 0)
                aliases.push_back(static_cast<std::uint32_t>(d + 1));
            if (m_drafts.endsChunk(d))
                m_drafts.releaseChunkOf(d);
        }
        index.m_table = m_drafts.takeSlots();
        if (index.m_table.empty())
            index.m_table.resize(16);
        return aliases;
    }

    // The reverse name of an address, in wire form, written into `text`.
    static constexpr std::size_t kReverseNameSize = 4 * 4 + kReverseTree.size();
    static std::string_view reverseName(const std::array<std::uint8_t, 4>& address, char (&text)[kReverseNameSize]) {
        char* at = text;
        for (int i = 3; i >= 0; --i) {
            char digits[3];
            int count = 0;
            unsigned value = address[static_cast<std::size_t>(i)];
            do {
                digits[count++] = static_cast<char>('0' + value % 10);
                value /= 10;
            } while (value != 0);
            *at++ = static_cast<char>(count);
            while (count > 0)
                *at++ = digits[--count];
        }
        std::memcpy(at, kReverseTree.data(), kReverseTree.size());
        at += kReverseTree.size();
        return {text, static_cast<std::size_t>(at - text)};
    }

    const DNSServiceConfig& m_config;
    std::vector<ConfigFinding>& m_findings;
    const std::uint32_t m_ttl;
    const std::string m_zone;
    const std::string m_apex; // folded wire form; empty when the zone's name cannot be written
    DraftTable m_drafts;
    bool m_delegates = false; // an NS record names a name below the zone's apex: there may be cuts
    std::string m_wire;       // an owner's wire form, reused
    std::string m_aheadWire;  // the wire form of an owner looked up ahead
    ByteArena m_recordBytes;
    std::size_t m_sharedRecordBytes = 0; // the bytes of sets a node shares with another, counted once per sharer
    std::vector<DraftRecord> m_records;
    // An A record's owner, as a draft reference, and its address: the reverse name is written again when needed.
    std::vector<std::pair<std::uint32_t, std::array<std::uint8_t, 4>>> m_reverseEntries;
    std::vector<std::uint32_t> m_owners; // each configured record's draft; 0 when the record was skipped
};

RecordIndex::RecordIndex(const DNSServiceConfig& config) {
    Builder builder(config, m_findings);
    m_apex = builder.apex();
    const std::vector<DNSRecord>& records = config.records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i + Builder::kLookAhead < records.size())
            builder.prefetchOwner(records[i + Builder::kLookAhead]);
        builder.add(records[i]);
    }
    builder.addReverseEntries();
    if (!m_apex.empty())
        m_serial = builder.completeZones();
    builder.reportHiddenData();
    linkCnameTargets(builder.packInto(*this));
}

void RecordIndex::linkCnameTargets(const std::vector<std::uint32_t>& aliases) {
    for (const std::uint32_t alias : aliases) {
        RecordNode& node = m_nodes[alias - 1];
        const Entry target = find(cnameTarget(node.sets[RecordNode::cname]));
        const std::size_t reference = target.node ? static_cast<std::size_t>(target.node - m_nodes.data()) + 1 : 0;
        if (reference < (1u << 24))
            node.cnameNode = {static_cast<std::uint8_t>(reference), static_cast<std::uint8_t>(reference >> 8),
                              static_cast<std::uint8_t>(reference >> 16)};
    }
}

RecordIndex::Entry RecordIndex::find(std::string_view name, std::uint64_t h) const {
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
        const Slot& at = m_table[slot];
        if (at.reference == 0)
            return {};
        if (at.hash != static_cast<std::uint32_t>(h >> 32))
            continue;
        const RecordNode& node = m_nodes[at.reference - 1];
        const std::string_view candidate = nameOf(node);
        if (sameName(candidate, name))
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
