#include "DNSResolver.h"

#include <algorithm>
#include <cstring>

namespace dns {

using namespace DNSPacketCodec;

DNSResolver::DNSResolver(const DNSServiceConfig& config) : index_(config) {}

bool DNSResolver::isInZone(std::string_view name) const {
    const auto wire = wireName(name);
    if (!wire)
        return false;
    return index_.find(*wire).node || index_.closestEncloser(*wire).node;
}

void DNSResolver::resolve(std::string_view name, std::uint16_t type, std::uint16_t dnsClass, Resolution& result) const {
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
        const RecordIndex::Entry encloser = index_.closestEncloser(missing);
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
    RecordIndex::Entry entry = index_.find(name);
    if (!entry.node) {
        result.kind = absent(name) ? (result.cut ? Kind::referral : Kind::nxDomain) : Kind::outside;
        return;
    }
    // At and below a delegation the data is the child zone's, but for the DS records at the cut (RFC 4035 3.1.4.1).
    if (entry.node->cut && !(type == DNSWireType::ds && index_.isCut(*entry.node))) {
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
        result.steps[result.stepCount++] = Step{entry.name, &entry.node->sets[RecordNode::cname]};
        if (++links == kMaxCnameLinks)
            return;
        const std::string_view target = index_.cnameTarget(entry.node->sets[RecordNode::cname]);
        entry = index_.find(target);
        // The last name decides the code; a name elsewhere, or delegated, is for the client to follow.
        if (!entry.node) {
            if (absent(target))
                result.cut = 0;
            return;
        }
        if (entry.node->cut)
            return;
        if (std::find(visited.begin(), visited.begin() + links, entry.node) != visited.begin() + links)
            return;
        visited[links] = entry.node;
    }

    const RecordNode& node = *entry.node;
    std::size_t records = 0;
    const auto add = [&](RecordNode::Set which) {
        const RRSet& set = node.sets[which];
        if (set.present) {
            result.steps[result.stepCount++] = Step{entry.name, &set};
            records += set.count;
        }
    };
    switch (type) {
    case DNSWireType::a:
        add(RecordNode::a);
        break;
    case DNSWireType::aaaa:
        add(RecordNode::aaaa);
        break;
    case DNSWireType::ns:
        add(RecordNode::ns);
        break;
    case DNSWireType::ptr:
        add(RecordNode::ptr);
        break;
    case DNSWireType::soa:
        add(RecordNode::soa);
        break;
    case DNSWireType::cname:
        add(RecordNode::cname);
        break;
    case DNSWireType::any:
        if (node.sets[RecordNode::cname].present) {
            add(RecordNode::cname);
            break;
        }
        add(RecordNode::soa);
        add(RecordNode::ns);
        add(RecordNode::a);
        add(RecordNode::aaaa);
        add(RecordNode::ptr);
        break;
    default:
        break;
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
    NameCompressor(std::uint8_t* message, std::size_t questionSize) : message_(message), questionSize_(questionSize) {}

    std::size_t mark() const { return count_; }
    void rollBack(std::size_t mark) { count_ = mark; }

    // Writes a folded wire name at `at`: its longest suffix already in the message becomes a pointer.
    std::size_t write(std::size_t at, std::string_view name) {
        if (!primed_) {
            // The question is echoed as sent at offset 12.
            primed_ = true;
            addLabels(12, {reinterpret_cast<const char*>(message_ + 12), questionSize_});
        }
        for (std::size_t i = 0; name[i] != 0; i += 1 + static_cast<std::uint8_t>(name[i])) {
            const std::string_view suffix = name.substr(i);
            for (std::size_t e = 0; e < count_; ++e) {
                if (entries_[e].length == suffix.size() && sameName(entries_[e].at, suffix)) {
                    std::memcpy(message_ + at, name.data(), i);
                    addLabels(at, name.substr(0, i), suffix.size());
                    writeU16(message_ + at + i, static_cast<std::uint16_t>(0xC000 | entries_[e].at));
                    return at + i + 2;
                }
            }
        }
        std::memcpy(message_ + at, name.data(), name.size());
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
        for (std::size_t i = 0; i < labels.size() && labels[i] != 0 && count_ < entries_.size();
             i += 1 + static_cast<std::uint8_t>(labels[i]))
            entries_[count_++] = Entry{static_cast<std::uint16_t>(at + i), static_cast<std::uint16_t>(total - i)};
    }

    // Whether the name at `at` in the message, pointers followed, is `name` (folded) but for letter case.
    bool sameName(std::size_t at, std::string_view name) const {
        std::size_t i = 0;
        for (;;) {
            const std::uint8_t length = message_[at];
            if (length >= 0xC0) {
                at = static_cast<std::size_t>(length & 0x3F) << 8 | message_[at + 1];
                continue;
            }
            if (static_cast<std::uint8_t>(name[i]) != length)
                return false;
            if (length == 0)
                return true;
            for (std::size_t k = 1; k <= length; ++k) {
                const std::uint8_t c = message_[at + k];
                if (static_cast<std::uint8_t>(name[i + k]) != ((c >= 'A' && c <= 'Z') ? c + 32 : c))
                    return false;
            }
            i += 1 + length;
            at += 1 + length;
        }
    }

    std::uint8_t* message_;
    std::size_t questionSize_;
    bool primed_ = false;
    std::array<Entry, 64> entries_;
    std::size_t count_ = 0;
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
    switch (readU16(reinterpret_cast<const std::uint8_t*>(tail.data()))) {
    case DNSWireType::ns:
    case DNSWireType::cname:
    case DNSWireType::ptr:
        w = names.write(rdata, data);
        break;
    case DNSWireType::soa: {
        const std::size_t mname = nameSize(data);
        const std::size_t rname = nameSize(data.substr(mname));
        w = names.write(rdata, data.substr(0, mname));
        w = names.write(w, data.substr(mname, rname));
        std::memcpy(o + w, data.data() + mname + rname, 20);
        w += 20;
        break;
    }
    default:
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

DNSReply DNSResolver::respond(std::span<const std::uint8_t> query, bool mayForward, std::span<std::uint8_t> out) const {
    return compose(query, mayForward, out, -1);
}

std::size_t DNSResolver::respondWithCode(std::span<const std::uint8_t> query, std::uint8_t rcode,
                                         bool recursionAvailable, std::span<std::uint8_t> out) const {
    const DNSReply reply = compose(query, recursionAvailable, out, rcode);
    return reply.kind == DNSReplyKind::reply ? reply.size : 0;
}

DNSReply DNSResolver::compose(std::span<const std::uint8_t> query, bool mayForward, std::span<std::uint8_t> out,
                              int forcedRcode) const {
    const std::uint8_t* q = query.data();
    const std::size_t n = query.size();
    // Compression pointers reach 14 bits.
    const std::size_t capacity = std::min<std::size_t>(out.size(), 0x3FFF);
    if (n < 12 || capacity < 512)
        return {};
    const std::uint16_t queryFlags = readU16(q + 2);
    if (queryFlags & 0x8000)
        return {}; // never answer a response
    const std::uint8_t opcode = (queryFlags >> 11) & 0x0F;
    const bool recursionDesired = queryFlags & 0x0100;
    std::uint8_t* o = out.data();
    std::memcpy(o, q, 2);
    std::uint16_t flags = 0x8000 | (queryFlags & 0x7800) | (queryFlags & 0x0100) | (mayForward ? 0x0080 : 0);
    std::uint16_t qdCount = 0;
    std::uint16_t anCount = 0;
    std::uint16_t nsCount = 0;
    std::uint16_t arCount = 0;
    std::size_t w = 12;
    const auto finish = [&](std::uint8_t rcode) -> DNSReply {
        writeU16(o + 2, static_cast<std::uint16_t>(flags | (rcode & 0x0F)));
        writeU16(o + 4, qdCount);
        writeU16(o + 6, anCount);
        writeU16(o + 8, nsCount);
        writeU16(o + 10, arCount);
        return {DNSReplyKind::reply, w};
    };

    // Exactly one question, read whole, or the header alone comes back: an error reply is never larger than
    // what provoked it.
    std::size_t position = 12;
    WireName name;
    // An opcode spoken here is checked with its question below; any other is not implemented, question or not.
    if (opcode != 0 && opcode != kOpcodeNotify && opcode != kOpcodeUpdate && readU16(q + 4) == 0)
        return finish(DNSRcode::notImp);
    if (readU16(q + 4) != 1 || !readName(q, n, position, name) || n - position < 4)
        return finish(DNSRcode::formErr);
    const std::uint16_t type = readU16(q + position);
    const std::uint16_t dnsClass = readU16(q + position + 2);
    // The first question cannot hold a pointer, so its echo is exactly as long as it was sent.
    std::memcpy(o + 12, name.wire.data(), name.size);
    std::memcpy(o + 12 + name.size, q + position, 4);
    w += name.size + 4;
    qdCount = 1;
    position += 4;

    const EdnsInfo edns = readEdns(q, n, position);
    if (edns.malformed) {
        // The header alone, as for any message that does not read whole.
        w = 12;
        qdCount = 0;
        return finish(DNSRcode::formErr);
    }
    const std::size_t limit =
        edns.present ? std::clamp<std::size_t>(edns.payload, 512, std::min(kMaxUdpPayload, capacity)) : 512;
    const std::size_t optSize = edns.present ? 11 : 0;
    std::uint8_t extendedRcode = 0;
    // The client's OPT record was at least as long as ours, so error replies stay within the query's size.
    const auto finishWithOpt = [&](std::uint8_t rcode) -> DNSReply {
        if (edns.present) {
            std::uint8_t* opt = o + w;
            opt[0] = 0;
            writeU16(opt + 1, DNSWireType::opt);
            writeU16(opt + 3, static_cast<std::uint16_t>(kMaxUdpPayload));
            opt[5] = extendedRcode;
            opt[6] = 0;
            opt[7] = edns.dnssecOK ? 0x80 : 0;
            opt[8] = 0;
            writeU16(opt + 9, 0);
            w += 11;
            ++arCount;
        }
        return finish(rcode);
    };

    if (edns.version > 0) {
        extendedRcode = 1; // BADVERS: only version 0 is spoken here
        return finishWithOpt(0);
    }
    if (forcedRcode >= 0)
        return finishWithOpt(static_cast<std::uint8_t>(forcedRcode));
    // No zone here is a secondary's or takes updates: knot's answer to both.
    if (opcode == kOpcodeNotify || opcode == kOpcodeUpdate)
        return finishWithOpt(DNSRcode::notAuth);
    if (opcode != 0)
        return finishWithOpt(DNSRcode::notImp);

    Resolution resolution;
    resolve(name.key(), type, dnsClass, resolution);
    if (resolution.kind == Resolution::Kind::refused)
        return finishWithOpt(DNSRcode::refused);
    // Zone transfers go over TCP, which this server does not speak; the answers are those of nsd and knot.
    if (type == DNSWireType::axfr)
        return finishWithOpt(DNSRcode::notImp);
    if (type == DNSWireType::ixfr)
        return finishWithOpt(DNSRcode::notAuth);
    switch (resolution.kind) {
    case Resolution::Kind::refused:
        break;
    case Resolution::Kind::outside:
        // Only a client that asked for recursion has its query relayed.
        if (mayForward && recursionDesired)
            return {DNSReplyKind::forward, 0};
        return finishWithOpt(DNSRcode::refused);
    case Resolution::Kind::referral:
        break;
    case Resolution::Kind::nxDomain:
    case Resolution::Kind::answered:
        flags |= 0x0400;
        break;
    }

    NameCompressor names(o, name.size);
    bool truncated = false;
    // Writes one record at w unless it would pass the client's limit; then nothing more is written.
    const auto put = [&](std::string_view ownerName, std::uint16_t owner, std::string_view tail) {
        if (truncated)
            return false;
        const std::size_t end = writeRecord(o, w, capacity, limit - optSize, ownerName, owner, tail, names);
        if (end == 0) {
            truncated = true;
            return false;
        }
        w = end;
        return true;
    };

    // Answers: owners point at the echoed question, or at the target a CNAME just named.
    std::uint16_t owner = 0xC000 | 12;
    for (std::size_t s = 0; s < resolution.stepCount; ++s) {
        index_.forEachRecord(*resolution.steps[s].set, [&](std::string_view tail) {
            const std::size_t at = w;
            if (!put({}, owner, tail))
                return;
            if (readU16(o + at + 2) == DNSWireType::cname)
                owner = static_cast<std::uint16_t>(0xC000 | (at + 12));
            ++anCount;
        });
    }
    if (resolution.soaZone) {
        const RecordIndex::Entry zone = index_.node(resolution.soaZone);
        index_.forEachRecord(zone.node->sets[RecordNode::soa],
                             [&](std::string_view tail) { nsCount += put(zone.name, 0, tail); });
    }
    if (resolution.cut) {
        // A referral: the delegation's name servers, and the addresses held for them (RFC 1034 4.3.2).
        const RecordIndex::Entry cut = index_.node(resolution.cut);
        const RRSet& servers = cut.node->sets[RecordNode::ns];
        index_.forEachRecord(servers, [&](std::string_view tail) { nsCount += put(cut.name, 0, tail); });
        index_.forEachRecord(servers, [&](std::string_view tail) {
            const RecordIndex::Entry server = index_.find(tail.substr(10));
            if (!server.node)
                return;
            for (const RecordNode::Set set : {RecordNode::a, RecordNode::aaaa}) {
                index_.forEachRecord(server.node->sets[set],
                                     [&](std::string_view glue) { arCount += put(server.name, 0, glue); });
            }
        });
    }
    if (truncated)
        flags |= 0x0200;
    return finishWithOpt(resolution.rcode);
}

} // namespace dns
