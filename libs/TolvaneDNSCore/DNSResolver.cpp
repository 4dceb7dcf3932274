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
    if (index_.inZone(*wire))
        return true;
    const RecordNode* node = index_.find(*wire).node;
    return node && node->owned();
}

void DNSResolver::resolve(std::string_view name, std::uint16_t type, std::uint16_t dnsClass, Resolution& result) const {
    using Kind = Resolution::Kind;
    result.stepCount = 0;
    result.rcode = DNSRcode::noError;
    result.soa = false;
    if (dnsClass != 1 && dnsClass != DNSWireType::any) {
        result.kind = Kind::refused;
        return;
    }
    RecordIndex::Entry entry = index_.find(name);
    if (!entry.node) {
        if (index_.inZone(name)) {
            result.kind = Kind::nxDomain;
            result.rcode = DNSRcode::nxDomain;
            result.soa = true;
        } else {
            result.kind = Kind::outside;
        }
        return;
    }

    result.kind = Kind::answered;
    std::array<const RecordNode*, kMaxCnameLinks + 1> visited;
    std::size_t links = 0;
    visited[0] = entry.node;
    while (entry.node->sets[RecordNode::cname].present && type != DNSWireType::cname) {
        result.steps[result.stepCount++] = Step{entry.name, &entry.node->sets[RecordNode::cname]};
        if (++links == kMaxCnameLinks)
            return;
        const std::string_view target = index_.cnameTarget(entry.node->sets[RecordNode::cname]);
        entry = index_.find(target);
        if (!entry.node) {
            // The last name decides the code; a name elsewhere is for the client to follow.
            if (index_.inZone(target)) {
                result.rcode = DNSRcode::nxDomain;
                result.soa = true;
            }
            return;
        }
        if (std::find(visited.begin(), visited.begin() + links, entry.node) != visited.begin() + links)
            return;
        visited[links] = entry.node;
    }

    const RecordNode& node = *entry.node;
    const std::size_t before = result.stepCount;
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
        add(RecordNode::soa);
        add(RecordNode::ns);
        add(RecordNode::a);
        add(RecordNode::aaaa);
        add(RecordNode::ptr);
        break;
    default:
        break;
    }
    if (result.stepCount == before && links == 0 && !node.owned()) {
        // A configured name outside the zone answers only what it holds.
        result.kind = Kind::outside;
        return;
    }
    result.soa = records == 0 && node.inZone;
}

namespace {

struct Edns {
    bool present = false;
    std::uint16_t payload = 512;
    std::uint8_t version = 0;
    bool dnssecOK = false;
};

// Finds an OPT record in the additional section; anything unreadable there is ignored.
Edns readEdns(const std::uint8_t* q, std::size_t n, std::size_t position) {
    Edns edns;
    const std::size_t skip = std::size_t{readU16(q + 6)} + readU16(q + 8);
    const std::size_t additional = readU16(q + 10);
    WireName name;
    for (std::size_t i = 0; i < skip + additional; ++i) {
        if (!readName(q, n, position, name) || n - position < 10)
            return {};
        const std::uint16_t type = readU16(q + position);
        const std::size_t length = readU16(q + position + 8);
        if (i >= skip && type == DNSWireType::opt && name.size == 1) {
            edns.present = true;
            edns.payload = readU16(q + position + 2);
            edns.version = q[position + 5];
            edns.dnssecOK = q[position + 6] & 0x80;
            return edns;
        }
        if (n - position - 10 < length)
            return {};
        position += 10 + length;
    }
    return {};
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

    const Edns edns = readEdns(q, n, position);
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
            arCount = 1;
        }
        return finish(rcode);
    };

    if (edns.present && edns.version > 0) {
        extendedRcode = 1; // BADVERS: only version 0 is spoken here
        return finishWithOpt(0);
    }
    if (forcedRcode >= 0)
        return finishWithOpt(static_cast<std::uint8_t>(forcedRcode));
    if (opcode != 0)
        return finishWithOpt(DNSRcode::notImp);

    Resolution resolution;
    resolve(name.key(), type, dnsClass, resolution);
    bool soa = resolution.soa;
    std::uint8_t rcode = resolution.rcode;
    switch (resolution.kind) {
    case Resolution::Kind::refused:
        return finishWithOpt(DNSRcode::refused);
    case Resolution::Kind::outside:
        // Only a client that asked for recursion has its query relayed.
        if (mayForward && recursionDesired)
            return {DNSReplyKind::forward, 0};
        return finishWithOpt(DNSRcode::refused);
    case Resolution::Kind::nxDomain:
        rcode = DNSRcode::nxDomain;
        soa = true;
        break;
    case Resolution::Kind::answered:
        break;
    }
    flags |= 0x0400;

    // Answers: owners point at the echoed question, or at the target a CNAME just named.
    bool truncated = false;
    std::uint16_t owner = 0xC000 | 12;
    for (std::size_t s = 0; s < resolution.stepCount && !truncated; ++s) {
        index_.forEachRecord(*resolution.steps[s].set, [&](std::string_view tail) {
            if (truncated || w + 2 + tail.size() + optSize > limit) {
                truncated = true;
                return;
            }
            writeU16(o + w, owner);
            std::memcpy(o + w + 2, tail.data(), tail.size());
            if (readU16(o + w + 2) == DNSWireType::cname)
                owner = static_cast<std::uint16_t>(0xC000 | (w + 12));
            w += 2 + tail.size();
            ++anCount;
        });
    }
    if (soa && !truncated) {
        const RecordNode* apex = index_.find(index_.apex()).node;
        const std::string& apexName = index_.apex();
        if (apex) {
            index_.forEachRecord(apex->sets[RecordNode::soa], [&](std::string_view tail) {
                if (w + apexName.size() + tail.size() + optSize > limit) {
                    truncated = true;
                } else {
                    std::memcpy(o + w, apexName.data(), apexName.size());
                    std::memcpy(o + w + apexName.size(), tail.data(), tail.size());
                    w += apexName.size() + tail.size();
                    nsCount = 1;
                }
            });
        }
    }
    if (truncated)
        flags |= 0x0200;
    return finishWithOpt(rcode);
}

} // namespace dns
