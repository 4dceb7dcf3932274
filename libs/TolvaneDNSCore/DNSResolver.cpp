#include "DNSResolver.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace dns {

using namespace DNSPacketCodec;

namespace {

// The set an ANY query is answered with: a CNAME stands alone, then the zone's own SOA and NS, then the other types
// in their table's order.
constexpr auto kAnyOrder = [] {
    std::array<RecordNode::Set, RecordNode::setCount> order{RecordNode::cname, RecordNode::soa, RecordNode::ns};
    std::size_t next = 3;
    for (const DNSRecordTypeInfo& type : kDNSRecordTypes) {
        if (type.type != DNSRecordType::cname && type.type != DNSRecordType::ns)
            order[next++] = RecordNode::setOf(wireType(type.type));
    }
    return order;
}();

// How a stored record's data goes into a reply.
enum class RdataForm : std::uint8_t { bytes, name, soa };
// By wire number: the index stores only the table's types and the SOA, all below 256.
constexpr auto kRdataForms = [] {
    std::array<RdataForm, 256> forms{};
    for (const DNSRecordTypeInfo& type : kDNSRecordTypes)
        forms[wireType(type.type)] = type.compressed ? RdataForm::name : RdataForm::bytes;
    forms[DNSWireType::soa] = RdataForm::soa;
    return forms;
}();
constexpr RdataForm rdataFormOf(std::uint16_t type) {
    return type < kRdataForms.size() ? kRdataForms[type] : RdataForm::bytes;
}

} // namespace

DNSResolver::DNSResolver(const DNSServiceConfig& config) : m_index(config) {}

bool DNSResolver::isInZone(std::string_view name) const {
    const auto wire = wireName(name);
    if (!wire)
        return false;
    return m_index.find(*wire).node || m_index.closestEncloser(*wire).node;
}

void DNSResolver::startLookahead(std::span<const std::uint8_t> query, Lookahead& ahead) const {
    ahead = {};
    const std::size_t size = query.size() >= 12 ? plainNameSize(query.data(), query.size(), 12) : 0;
    if (size == 0 || query.size() - 12 - size < 4)
        return;
    ahead.hash = m_index.startLookup({reinterpret_cast<const char*>(query.data()) + 12, size});
    ahead.nameSize = static_cast<std::uint16_t>(size);
    ahead.set = RecordNode::setOf(readU16(query.data() + 12 + size));
}

void DNSResolver::continueLookahead(Lookahead& ahead) const {
    if (ahead.nameSize)
        ahead.node = m_index.continueLookup(ahead.hash);
}

void DNSResolver::finishLookahead(const Lookahead& ahead) const {
    if (ahead.node)
        m_index.finishLookup(*ahead.node, ahead.set);
}

void DNSResolver::resolve(std::string_view name, std::uint64_t hash, std::uint16_t type, std::uint16_t dnsClass,
                          Resolution& result) const {
    using Kind = Resolution::Kind;
    result.stepCount = 0;
    result.rcode = DNSRcode::noError;
    result.soaZone = 0;
    result.cut = 0;
    if (dnsClass != 1 && dnsClass != DNSWireType::any) {
        result.kind = Kind::refused;
        return;
    }
    // A name with no node: no such name in the zone that encloses it, or one below a delegation.
    const auto absent = [&](std::string_view missing) {
        const RecordIndex::Entry encloser = m_index.closestEncloser(missing);
        if (!encloser.node)
            return false;
        if (encloser.node->cut) {
            result.cut = encloser.node->cut;
        } else {
            result.rcode = DNSRcode::nxDomain;
            result.soaZone = encloser.node->zone;
        }
        return true;
    };
    RecordIndex::Entry entry = m_index.find(name, hash);
    if (!entry.node) {
        result.kind = absent(name) ? (result.cut ? Kind::referral : Kind::nxDomain) : Kind::outside;
        return;
    }
    // At and below a delegation the data is the child zone's, but for the DS records at the cut (RFC 4035 3.1.4.1).
    if (entry.node->cut && !(type == DNSWireType::ds && m_index.isCut(*entry.node))) {
        result.kind = Kind::referral;
        result.cut = entry.node->cut;
        return;
    }

    result.kind = Kind::answered;
    std::array<const RecordNode*, kMaxCnameLinks + 1> visited;
    std::size_t links = 0;
    visited[0] = entry.node;
    // ANY and CNAME queries are answered by the CNAME itself (RFC 1034 4.3.2).
    while (entry.node->sets[RecordNode::cname].present && type != DNSWireType::cname && type != DNSWireType::any) {
        result.steps[result.stepCount++] = &entry.node->sets[RecordNode::cname];
        if (++links == kMaxCnameLinks)
            return;
        const std::string_view target = m_index.cnameTarget(entry.node->sets[RecordNode::cname]);
        entry = m_index.cnameTargetOf(*entry.node);
        // The last name decides the code; a name elsewhere is for the client to follow, and one at or below a
        // delegation ends in the referral that any other path there gets (RFC 1034 4.3.2, step 3b).
        if (!entry.node) {
            absent(target);
            return;
        }
        if (entry.node->cut && !(type == DNSWireType::ds && m_index.isCut(*entry.node))) {
            result.cut = entry.node->cut;
            return;
        }
        if (std::find(visited.begin(), visited.begin() + links, entry.node) != visited.begin() + links)
            return;
        visited[links] = entry.node;
    }

    const RecordNode& node = *entry.node;
    std::size_t records = 0;
    const auto add = [&](RecordNode::Set which) {
        const RRSet& set = node.sets[which];
        if (set.present) {
            result.steps[result.stepCount++] = &set;
            records += set.count;
        }
    };
    if (type == DNSWireType::any) {
        // One RRset, not the whole node (RFC 8482): a reply no larger than a plain query's, so no reflection.
        for (const RecordNode::Set set : kAnyOrder) {
            if (node.sets[set].count > 0) {
                add(set);
                break;
            }
        }
    } else if (const RecordNode::Set set = RecordNode::setOf(type); set != RecordNode::setCount) {
        add(set);
    }
    // A denial carries the SOA of the zone that holds the name (RFC 2308 3).
    if (records == 0)
        result.soaZone = node.zone;
}

namespace {

constexpr std::uint8_t kOpcodeNotify = 4;
constexpr std::uint8_t kOpcodeUpdate = 5;

// Names already written into a reply, for compressing the next ones (RFC 1035 4.1.4): where each label written out
// starts, and how long the name is from there.
class NameCompressor {
public:
    NameCompressor(std::uint8_t* message, std::size_t questionSize)
        : m_message(message), m_questionSize(questionSize) {}

    std::size_t mark() const { return m_count; }
    void rollBack(std::size_t mark) { m_count = mark; }

    // Writes a folded wire name at `at`: its longest suffix already in the message becomes a pointer.
    std::size_t write(std::size_t at, std::string_view name) {
        if (!m_primed) {
            // The question is echoed as sent at offset 12.
            m_primed = true;
            addLabels(12, {reinterpret_cast<const char*>(m_message + 12), m_questionSize});
        }
        for (std::size_t i = 0; name[i] != 0; i += 1 + static_cast<std::uint8_t>(name[i])) {
            const std::string_view suffix = name.substr(i);
            for (std::size_t e = 0; e < m_count; ++e) {
                if (m_entries[e].length == suffix.size() && sameName(m_entries[e].at, suffix)) {
                    std::memcpy(m_message + at, name.data(), i);
                    addLabels(at, name.substr(0, i), suffix.size());
                    writeU16(m_message + at + i, static_cast<std::uint16_t>(0xC000 | m_entries[e].at));
                    return at + i + 2;
                }
            }
        }
        std::memcpy(m_message + at, name.data(), name.size());
        addLabels(at, name);
        return at + name.size();
    }

private:
    struct Entry {
        std::uint16_t at;
        std::uint16_t length;
    };

    // Records the labels of `labels` (a name or its first labels) written at `at`; `rest` is what follows them.
    void addLabels(std::size_t at, std::string_view labels, std::size_t rest = 0) {
        const std::size_t total = labels.size() + rest;
        for (std::size_t i = 0; i < labels.size() && labels[i] != 0 && m_count < m_entries.size();
             i += 1 + static_cast<std::uint8_t>(labels[i]))
            m_entries[m_count++] = Entry{static_cast<std::uint16_t>(at + i), static_cast<std::uint16_t>(total - i)};
    }

    // Whether the name at `at` in the message, pointers followed, is `name` (folded) but for letter case.
    bool sameName(std::size_t at, std::string_view name) const {
        std::size_t i = 0;
        for (;;) {
            const std::uint8_t length = m_message[at];
            if (length >= 0xC0) {
                at = static_cast<std::size_t>(length & 0x3F) << 8 | m_message[at + 1];
                continue;
            }
            if (static_cast<std::uint8_t>(name[i]) != length)
                return false;
            if (length == 0)
                return true;
            for (std::size_t k = 1; k <= length; ++k) {
                const std::uint8_t c = m_message[at + k];
                if (static_cast<std::uint8_t>(name[i + k]) != ((c >= 'A' && c <= 'Z') ? c + 32 : c))
                    return false;
            }
            i += 1 + length;
            at += 1 + length;
        }
    }

    std::uint8_t* m_message;
    std::size_t m_questionSize;
    bool m_primed = false;
    std::array<Entry, 64> m_entries;
    std::size_t m_count = 0;
};

std::size_t nameSize(std::string_view wire) {
    std::size_t i = 0;
    while (wire[i] != 0)
        i += 1 + static_cast<std::uint8_t>(wire[i]);
    return i + 1;
}

// Writes one record at `at`: the owner is `ownerName` when given, else the pointer `owner`; names in the data are
// compressed. Gives the end, or 0 (nothing kept) when the record would pass `limit`.
std::size_t writeRecord(std::uint8_t* o, std::size_t at, std::size_t capacity, std::size_t limit,
                        std::string_view ownerName, std::uint16_t owner, std::string_view tail, NameCompressor& names) {
    // Uncompressed, the record is never longer than this, so nothing is written past the buffer.
    if (at + std::max<std::size_t>(ownerName.size(), 2) + tail.size() > capacity)
        return 0;
    const std::size_t mark = names.mark();
    std::size_t w = at;
    if (ownerName.empty()) {
        writeU16(o + w, owner);
        w += 2;
    } else {
        w = names.write(w, ownerName);
    }
    std::memcpy(o + w, tail.data(), 8);
    const std::size_t lengthAt = w + 8;
    const std::size_t rdata = w + 10;
    const std::string_view data = tail.substr(10);
    switch (rdataFormOf(readU16(reinterpret_cast<const std::uint8_t*>(tail.data())))) {
    case RdataForm::name:
        w = names.write(rdata, data);
        break;
    case RdataForm::soa: {
        const std::size_t mname = nameSize(data);
        const std::size_t rname = nameSize(data.substr(mname));
        w = names.write(rdata, data.substr(0, mname));
        w = names.write(w, data.substr(mname, rname));
        std::memcpy(o + w, data.data() + mname + rname, 20);
        w += 20;
        break;
    }
    case RdataForm::bytes:
        std::memcpy(o + rdata, data.data(), data.size());
        w = rdata + data.size();
        break;
    }
    if (w > limit) {
        names.rollBack(mark);
        return 0;
    }
    writeU16(o + lengthAt, static_cast<std::uint16_t>(w - rdata));
    return w;
}

} // namespace

DNSReply DNSResolver::respond(std::span<const std::uint8_t> query, bool mayForward, std::span<std::uint8_t> out,
                              const Lookahead* ahead) const {
    return compose(query, mayForward, out, -1, ahead);
}

std::size_t DNSResolver::respondWithCode(std::span<const std::uint8_t> query, std::uint8_t rcode,
                                         bool recursionAvailable, std::span<std::uint8_t> out) const {
    const DNSReply reply = compose(query, recursionAvailable, out, rcode, nullptr);
    return reply.kind == DNSReplyKind::reply ? reply.size : 0;
}

// A reply written into the caller's buffer: the question it echoes, its header's flags and counts, the OPT record it
// owes the client, and the records that fitted the client's limit.
class DNSResolver::ReplyWriter {
public:
    enum class Section { answer, authority, additional };

    // The query has a whole header and is no response; `out` holds at least 512 bytes.
    ReplyWriter(std::span<const std::uint8_t> query, std::uint8_t* out, std::size_t capacity, bool recursionAvailable)
        : m_q(query.data()), m_n(query.size()), m_o(out), m_capacity(capacity), m_queryFlags(readU16(m_q + 2)),
          m_flags(0x8000 | (m_queryFlags & 0x7800) | (m_queryFlags & 0x0100) | (recursionAvailable ? 0x0080 : 0)),
          m_names(out, 0) {
        std::memcpy(m_o, m_q, 2);
    }

    std::uint8_t opcode() const { return (m_queryFlags >> 11) & 0x0F; }
    bool recursionDesired() const { return m_queryFlags & 0x0100; }
    // The question's name, folded (its form as sent is only in the echo).
    std::string_view name() const { return m_name.key(); }
    std::uint16_t type() const { return m_type; }
    std::uint16_t dnsClass() const { return m_dnsClass; }

    // Echoes the one question and reads the OPT record. Exactly one question, read whole, or the header alone comes
    // back, given here: an error reply is never larger than what provoked it. `plainSize` is the question name's
    // size when it is known to be labels alone, or 0.
    std::optional<DNSReply> readQuestion(std::size_t plainSize) {
        // An opcode spoken here is checked with its question below; any other is not implemented, question or not.
        if (opcode() != 0 && opcode() != kOpcodeNotify && opcode() != kOpcodeUpdate && readU16(m_q + 4) == 0)
            return finish(DNSRcode::notImp);
        if (readU16(m_q + 4) != 1)
            return finish(DNSRcode::formErr);
        std::size_t position = 12;
        if (plainSize == 0)
            plainSize = plainNameSize(m_q, m_n, position);
        if (plainSize != 0 && m_n - position - plainSize >= 4) {
            // Labels alone, the common case: folded in one pass, with no copy kept as sent.
            foldCopy(m_name.folded.data(), m_q + position, plainSize);
            m_name.size = plainSize;
            position += plainSize;
        } else if (!readName(m_q, m_n, position, m_name) || m_n - position < 4) {
            return finish(DNSRcode::formErr);
        }
        m_type = readU16(m_q + position);
        m_dnsClass = readU16(m_q + position + 2);
        // The first question cannot hold a pointer, so its echo is exactly the bytes sent.
        std::memcpy(m_o + 12, m_q + 12, m_name.size + 4);
        m_w += m_name.size + 4;
        m_qdCount = 1;
        position += 4;
        m_names = NameCompressor(m_o, m_name.size);

        readEdns(m_q, m_n, position, m_edns);
        if (m_edns.malformed) {
            // The header alone, as for any message that does not read whole.
            m_w = 12;
            m_qdCount = 0;
            return finish(DNSRcode::formErr);
        }
        m_limit =
            m_edns.present ? std::clamp<std::size_t>(m_edns.payload, 512, std::min(kMaxUdpPayload, m_capacity)) : 512;
        m_optSize = m_edns.present ? 11 : 0;
        return std::nullopt;
    }

    // The code of a query answered without a lookup: an EDNS version, an opcode or a code given by the caller.
    std::optional<std::uint8_t> rcodeWithoutLookup(int forcedRcode) {
        if (m_edns.version > 0) {
            m_extendedRcode = 1; // BADVERS: only version 0 is spoken here
            return 0;
        }
        if (forcedRcode >= 0)
            return static_cast<std::uint8_t>(forcedRcode);
        // No zone here is a secondary's or takes updates: knot's answer to both.
        if (opcode() == kOpcodeNotify || opcode() == kOpcodeUpdate)
            return DNSRcode::notAuth;
        if (opcode() != 0)
            return DNSRcode::notImp;
        return std::nullopt;
    }

    void markAuthoritative() { m_flags |= 0x0400; }

    // Writes one record unless it would pass the client's limit; then nothing more is written. Gives where it starts.
    std::optional<std::size_t> put(Section section, std::string_view ownerName, std::uint16_t owner,
                                   std::string_view tail) {
        if (m_truncated)
            return std::nullopt;
        const std::size_t at = m_w;
        const std::size_t end = writeRecord(m_o, m_w, m_capacity, m_limit - m_optSize, ownerName, owner, tail, m_names);
        if (end == 0) {
            m_truncated = true;
            return std::nullopt;
        }
        m_w = end;
        ++(section == Section::answer ? m_anCount : section == Section::authority ? m_nsCount : m_arCount);
        return at;
    }

    // The client's OPT record was at least as long as ours, so error replies stay within the query's size.
    DNSReply finishWithOpt(std::uint8_t rcode) {
        if (m_edns.present) {
            std::uint8_t* opt = m_o + m_w;
            opt[0] = 0;
            writeU16(opt + 1, DNSWireType::opt);
            writeU16(opt + 3, static_cast<std::uint16_t>(kMaxUdpPayload));
            opt[5] = m_extendedRcode;
            opt[6] = 0;
            opt[7] = m_edns.dnssecOK ? 0x80 : 0;
            opt[8] = 0;
            writeU16(opt + 9, 0);
            m_w += 11;
            ++m_arCount;
        }
        return finish(rcode);
    }

private:
    DNSReply finish(std::uint8_t rcode) {
        const std::uint16_t flags = m_flags | (m_truncated ? 0x0200 : 0);
        writeU16(m_o + 2, static_cast<std::uint16_t>(flags | (rcode & 0x0F)));
        writeU16(m_o + 4, m_qdCount);
        writeU16(m_o + 6, m_anCount);
        writeU16(m_o + 8, m_nsCount);
        writeU16(m_o + 10, m_arCount);
        return {DNSReplyKind::reply, m_w};
    }

    const std::uint8_t* m_q;
    std::size_t m_n;
    std::uint8_t* m_o;
    std::size_t m_capacity;
    std::uint16_t m_queryFlags;
    std::uint16_t m_flags;
    std::uint16_t m_qdCount = 0;
    std::uint16_t m_anCount = 0;
    std::uint16_t m_nsCount = 0;
    std::uint16_t m_arCount = 0;
    std::size_t m_w = 12;
    WireName m_name;
    std::uint16_t m_type = 0;
    std::uint16_t m_dnsClass = 0;
    EdnsInfo m_edns;
    std::size_t m_limit = 512;
    std::size_t m_optSize = 0;
    std::uint8_t m_extendedRcode = 0;
    NameCompressor m_names;
    bool m_truncated = false;
};

DNSReply DNSResolver::compose(std::span<const std::uint8_t> query, bool mayForward, std::span<std::uint8_t> out,
                              int forcedRcode, const Lookahead* ahead) const {
    // Compression pointers reach 14 bits.
    const std::size_t capacity = std::min<std::size_t>(out.size(), 0x3FFF);
    if (query.size() < 12 || capacity < 512)
        return {};
    if (readU16(query.data() + 2) & 0x8000)
        return {}; // never answer a response
    ReplyWriter reply(query, out.data(), capacity, mayForward);
    const bool named = ahead && ahead->nameSize != 0;
    if (const std::optional<DNSReply> unread = reply.readQuestion(named ? ahead->nameSize : 0))
        return *unread;
    if (const std::optional<std::uint8_t> rcode = reply.rcodeWithoutLookup(forcedRcode))
        return reply.finishWithOpt(*rcode);

    Resolution resolution;
    const std::string_view name = reply.name();
    resolve(name, named ? ahead->hash : RecordIndex::hash(name), reply.type(), reply.dnsClass(), resolution);
    if (const std::optional<DNSReply> declined = decline(resolution, mayForward, reply))
        return *declined;
    // A referral is not authoritative; one a CNAME of ours led to is, for the CNAMEs it answers (as nsd and knot).
    if (resolution.kind == Resolution::Kind::nxDomain || resolution.kind == Resolution::Kind::answered)
        reply.markAuthoritative();
    writeAnswers(resolution, reply);
    writeAuthority(resolution, reply);
    return reply.finishWithOpt(resolution.rcode);
}

std::optional<DNSReply> DNSResolver::decline(const Resolution& resolution, bool mayForward, ReplyWriter& reply) {
    if (resolution.kind == Resolution::Kind::refused)
        return reply.finishWithOpt(DNSRcode::refused);
    // Zone transfers go over TCP, which this server does not speak; the answers are those of nsd and knot.
    if (reply.type() == DNSWireType::axfr)
        return reply.finishWithOpt(DNSRcode::notImp);
    if (reply.type() == DNSWireType::ixfr)
        return reply.finishWithOpt(DNSRcode::notAuth);
    if (resolution.kind == Resolution::Kind::outside) {
        // Only a client that asked for recursion has its query relayed.
        if (mayForward && reply.recursionDesired())
            return DNSReply{DNSReplyKind::forward, 0};
        return reply.finishWithOpt(DNSRcode::refused);
    }
    return std::nullopt;
}

void DNSResolver::writeAnswers(const Resolution& resolution, ReplyWriter& reply) const {
    // Owners point at the echoed question, or at the target a CNAME just named.
    std::uint16_t owner = 0xC000 | 12;
    for (std::size_t s = 0; s < resolution.stepCount; ++s) {
        m_index.forEachRecord(*resolution.steps[s], [&](std::string_view tail) {
            const std::optional<std::size_t> at = reply.put(ReplyWriter::Section::answer, {}, owner, tail);
            if (at && readU16(reinterpret_cast<const std::uint8_t*>(tail.data())) == DNSWireType::cname)
                owner = static_cast<std::uint16_t>(0xC000 | (*at + 12));
        });
    }
}

void DNSResolver::writeAuthority(const Resolution& resolution, ReplyWriter& reply) const {
    using Section = ReplyWriter::Section;
    if (resolution.soaZone) {
        const RecordIndex::Entry zone = m_index.node(resolution.soaZone);
        m_index.forEachRecord(zone.node->sets[RecordNode::soa],
                              [&](std::string_view tail) { reply.put(Section::authority, zone.name, 0, tail); });
    }
    if (resolution.cut) {
        // A referral: the delegation's name servers, and the addresses held for them (RFC 1034 4.3.2).
        const RecordIndex::Entry cut = m_index.node(resolution.cut);
        const RRSet& servers = cut.node->sets[RecordNode::ns];
        m_index.forEachRecord(servers,
                              [&](std::string_view tail) { reply.put(Section::authority, cut.name, 0, tail); });
        m_index.forEachRecord(servers, [&](std::string_view tail) {
            const RecordIndex::Entry server = m_index.find(tail.substr(10));
            if (!server.node)
                return;
            for (const RecordNode::Set set : {RecordNode::a, RecordNode::aaaa}) {
                m_index.forEachRecord(server.node->sets[set], [&](std::string_view glue) {
                    reply.put(Section::additional, server.name, 0, glue);
                });
            }
        });
    }
}

} // namespace dns
