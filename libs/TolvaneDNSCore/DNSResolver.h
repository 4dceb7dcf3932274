// Answers the questions of a query from the configured zone, denies them authoritatively, or asks for forwarding.
#pragma once

#include "DNSPacketCodec.h"
#include "DNSServiceConfig.h"
#include "RecordIndex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace dns {

enum class DNSReplyKind { reply, drop, forward };

struct DNSReply {
    DNSReplyKind kind = DNSReplyKind::drop;
    std::size_t size = 0; // bytes written when kind is reply
};

class DNSResolver {
public:
    static constexpr std::size_t kMaxUdpPayload = DNSPacketCodec::kMaxUdpPayload;
    // Output buffers given to respond() hold at least this many bytes.
    static constexpr std::size_t kReplyBufferSize = 4096;

    explicit DNSResolver(const DNSServiceConfig& config);

    // The zone's own names and the reverse names it configures.
    bool isInZone(std::string_view name) const;

    // A query's lookup read ahead in three steps (see RecordIndex::startLookup), run a few queries before respond()
    // answers it, so the lookups of a batch wait on memory together. Never changes a reply.
    struct Lookahead {
        std::uint64_t hash = 0; // of the folded question name
        const RecordNode* node = nullptr;
        std::uint16_t nameSize = 0; // 0 when the question's name is not labels alone
        RecordNode::Set set = RecordNode::setCount;
    };
    void startLookahead(std::span<const std::uint8_t> query, Lookahead& ahead) const;
    void continueLookahead(Lookahead& ahead) const;
    void finishLookahead(const Lookahead& ahead) const;

    // One received datagram in, the reply out, without allocating. mayForward: forwarders exist and this
    // client may use them; it also sets RA. A query to forward is left for the caller to relay. `ahead`, this query's
    // own lookahead when it had one, spares reading its name twice.
    DNSReply respond(std::span<const std::uint8_t> query, bool mayForward, std::span<std::uint8_t> out,
                     const Lookahead* ahead = nullptr) const;
    // A reply with only the echoed question and the given code, for a query respond() asked to forward.
    std::size_t respondWithCode(std::span<const std::uint8_t> query, std::uint8_t rcode, bool recursionAvailable,
                                std::span<std::uint8_t> out) const;

    const RecordIndex& index() const { return m_index; }

private:
    static constexpr std::size_t kMaxCnameLinks = 16;

    struct Resolution {
        enum class Kind : std::uint8_t { answered, nxDomain, referral, outside, refused };
        Kind kind = Kind::outside;
        std::uint8_t rcode = 0;
        std::uint32_t soaZone = 0; // the zone whose SOA goes in the authority section (a node reference)
        std::uint32_t cut = 0;     // the delegation a referral names (a node reference)
        std::size_t stepCount = 0;
        // The sets answered, in order. Plain pointers, so a resolution starts without filling the array.
        std::array<const RRSet*, kMaxCnameLinks + 6> steps;
    };

    class ReplyWriter;

    // `hash` is the name's own (RecordIndex::hash).
    void resolve(std::string_view name, std::uint64_t hash, std::uint16_t type, std::uint16_t dnsClass,
                 Resolution& result) const;
    DNSReply compose(std::span<const std::uint8_t> query, bool mayForward, std::span<std::uint8_t> out,
                     int forcedRcode, const Lookahead* ahead) const;
    // The reply to a query this server neither answers nor denies from its zone: refused, or left to forward.
    static std::optional<DNSReply> decline(const Resolution& resolution, bool mayForward, ReplyWriter& reply);
    void writeAnswers(const Resolution& resolution, ReplyWriter& reply) const;
    // The SOA of a denial, or the name servers and glue of a referral.
    void writeAuthority(const Resolution& resolution, ReplyWriter& reply) const;

    RecordIndex m_index;
};

} // namespace dns
