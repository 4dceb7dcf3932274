// Fuzz target: one datagram through decoding, answering and encoding, on a zone that uses every record kind.
// Every reply is read back by a reader of its own (not the codec's) and must be a whole, honest message, and its
// answer the one a model of the zone (ZoneOracle, not the resolver) expects.
#include "DNSPacketCodec.h"
#include "DNSResolver.h"
#include "ZoneOracle.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const dns::DNSServiceConfig& zone() {
    static const dns::DNSServiceConfig instance([] {
        using dns::DNSRecordType;
        dns::DNSServiceConfig config;
        config.listenAddress = "127.0.0.1";
        config.listenPort = 5300;
        config.domain = "Fuzz.Example";
        config.ttl = 0xFFFFFFF0; // beyond what may be sent
        config.forwarders = {"127.0.0.9"};
        const auto add = [&](DNSRecordType type, const char* name, const char* value) {
            config.records.push_back({dns::Uuid::random(), type, name, value, ""});
        };
        add(DNSRecordType::a, "@", "10.0.0.1");
        add(DNSRecordType::a, "www", "10.0.0.2");
        add(DNSRecordType::a, "www", "not-an-address");
        add(DNSRecordType::a, "www", " 10.0.0.2");
        add(DNSRecordType::aaaa, "www", "2001:db8::2");
        add(DNSRecordType::aaaa, "www", "2001:DB8:0::2");
        add(DNSRecordType::cname, "alias", "www");
        add(DNSRecordType::cname, "loop1", "loop2");
        add(DNSRecordType::cname, "loop2", "loop1");
        add(DNSRecordType::cname, "gone", "missing");
        add(DNSRecordType::ptr, "10.0.0.9", "printer");
        add(DNSRecordType::ptr, "10.0.0.300", "printer");
        add(DNSRecordType::a, "bad", "10.0.0.301");
        // A delegation two labels down, so deep.fuzz.example. is an empty name between it and the apex; one of
        // its servers has glue, the other lies elsewhere.
        add(DNSRecordType::ns, "sub.deep.fuzz.example.", "ns.elsewhere.");
        add(DNSRecordType::ns, "Sub.Deep.Fuzz.Example.", "NS.elsewhere.");
        add(DNSRecordType::ns, "sub.deep.fuzz.example.", "ns.sub.deep.fuzz.example.");
        add(DNSRecordType::a, "ns.sub.deep.fuzz.example.", "10.0.0.50");
        add(DNSRecordType::aaaa, "ns.sub.deep.fuzz.example.", "2001:db8::50");
        add(DNSRecordType::cname, "intocut", "host.sub.deep.fuzz.example.");
        add(DNSRecordType::cname, "intoglue", "ns.sub.deep.fuzz.example.");
        // The child's data, not ours: no reverse name, and no reverse zone 3.0.10.in-addr.arpa.
        add(DNSRecordType::a, "other.sub.deep.fuzz.example.", "10.0.3.7");
        add(DNSRecordType::a, "sub.deep.fuzz.example.", "10.0.0.51");
        // A cut within the delegated part is the child's too: its server's address is no glue of ours.
        add(DNSRecordType::ns, "inner.sub.deep.fuzz.example.", "ns.inner.sub.deep.fuzz.example.");
        add(DNSRecordType::a, "ns.inner.sub.deep.fuzz.example.", "10.0.0.52");
        // A reverse zone with name servers of its own, and a part of it delegated.
        add(DNSRecordType::ns, "0.0.10.in-addr.arpa.", "ns.elsewhere.");
        add(DNSRecordType::ns, "128.0.0.10.in-addr.arpa.", "ns.sub.deep.fuzz.example.");
        // Names outside every zone: left out, so answered as any outside name.
        add(DNSRecordType::a, "outside.test.", "192.0.2.1");
        add(DNSRecordType::a, "host.deep", "10.0.0.60");
        for (int i = 0; i < 60; ++i)
            add(DNSRecordType::a, "many", ("10.1.0." + std::to_string(i)).c_str());
        return config;
    }());
    return instance;
}

const dns::DNSResolver& resolver() {
    static const dns::DNSResolver instance(zone());
    return instance;
}

const ZoneOracle& oracle() {
    static const ZoneOracle instance(zone());
    return instance;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "reply check failed: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what) {
    if (!condition)
        fail(what);
}

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// A strict reader of names: labels of at most 63, names of at most 255, pointers strictly backwards. Gives the
// name folded to lower case in wire form and moves `at` past the name as stored there.
std::optional<Bytes> readName(std::span<const std::uint8_t> m, std::size_t& at, bool allowPointers) {
    Bytes name;
    std::size_t cursor = at;
    std::size_t floor = at;
    bool jumped = false;
    for (;;) {
        if (cursor >= m.size())
            return std::nullopt;
        const std::uint8_t length = m[cursor];
        if (length >= 0xC0) {
            if (!allowPointers || cursor + 1 >= m.size())
                return std::nullopt;
            const std::size_t target = std::size_t(length & 0x3F) << 8 | m[cursor + 1];
            if (target >= floor || target < 12)
                return std::nullopt;
            if (!jumped)
                at = cursor + 2;
            jumped = true;
            cursor = floor = target;
            continue;
        }
        if (length == 0) {
            name.push_back(0);
            if (!jumped)
                at = cursor + 1;
            return name;
        }
        // Room for this label and the final zero byte within 255.
        if (length > 63 || cursor + 1 + length > m.size() || name.size() + 1 + length + 1 > 255)
            return std::nullopt;
        name.push_back(length);
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint8_t c = m[cursor + 1 + i];
            name.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        cursor += 1 + length;
    }
}

struct Record {
    Bytes owner;
    std::uint16_t type = 0;
    std::uint16_t dnsClass = 0;
    std::uint32_t ttl = 0;
    Bytes rdata; // names in it decompressed

    bool operator==(const Record&) const = default;
};

std::optional<Record> readRecord(std::span<const std::uint8_t> m, std::size_t& at) {
    Record r;
    auto owner = readName(m, at, true);
    if (!owner || m.size() - at < 10)
        return std::nullopt;
    r.owner = *owner;
    r.type = u16(&m[at]);
    r.dnsClass = u16(&m[at + 2]);
    r.ttl = std::uint32_t(u16(&m[at + 4])) << 16 | u16(&m[at + 6]);
    const std::size_t length = u16(&m[at + 8]);
    at += 10;
    if (m.size() - at < length)
        return std::nullopt;
    const std::size_t end = at + length;
    std::size_t p = at;
    switch (r.type) {
    case dns::DNSWireType::a:
    case dns::DNSWireType::aaaa:
        if (length != (r.type == dns::DNSWireType::a ? 4u : 16u))
            return std::nullopt;
        r.rdata.assign(m.begin() + at, m.begin() + end);
        break;
    case dns::DNSWireType::ns:
    case dns::DNSWireType::cname:
    case dns::DNSWireType::ptr: {
        auto target = readName(m.first(end), p, true);
        if (!target || p != end)
            return std::nullopt;
        r.rdata = *target;
        break;
    }
    case dns::DNSWireType::soa: {
        auto mname = readName(m.first(end), p, true);
        auto rname = mname ? readName(m.first(end), p, true) : std::nullopt;
        if (!rname || end - p != 20)
            return std::nullopt;
        r.rdata = *mname;
        r.rdata.insert(r.rdata.end(), rname->begin(), rname->end());
        r.rdata.insert(r.rdata.end(), m.begin() + p, m.begin() + end);
        break;
    }
    default:
        r.rdata.assign(m.begin() + at, m.begin() + end);
        break;
    }
    at = end;
    return r;
}

struct Message {
    std::uint16_t id = 0;
    std::uint16_t flags = 0;
    std::size_t questionEnd = 12;
    std::vector<Record> answers;
    std::vector<Record> authority;
    std::vector<Record> additional;
    std::uint16_t qdCount = 0;
};

// The whole reply: every count matched by what follows, and nothing after the last record.
Message readReply(std::span<const std::uint8_t> m) {
    check(m.size() >= 12, "shorter than a header");
    Message message;
    message.id = u16(&m[0]);
    message.flags = u16(&m[2]);
    message.qdCount = u16(&m[4]);
    std::size_t at = 12;
    for (std::uint16_t i = 0; i < message.qdCount; ++i) {
        check(readName(m, at, true) && m.size() - at >= 4, "question unreadable");
        at += 4;
    }
    message.questionEnd = at;
    const std::pair<std::vector<Record>*, std::uint16_t> sections[] = {
        {&message.answers, u16(&m[6])}, {&message.authority, u16(&m[8])}, {&message.additional, u16(&m[10])}};
    for (const auto& [section, count] : sections) {
        for (std::uint16_t i = 0; i < count; ++i) {
            auto record = readRecord(m, at);
            check(record.has_value(), "record unreadable or count larger than the records");
            section->push_back(std::move(*record));
        }
    }
    check(at == m.size(), "bytes after the last counted record");
    return message;
}

struct Query {
    bool parsed = false;    // exactly one question, read whole
    bool wellFormed = true; // every record after it reads, and OPT only once, owned by the root, where it belongs
    std::size_t questionEnd = 12;
    std::size_t limit = 512; // the most a reply may hold
    std::string name;        // the question's name, folded, as text ending in "."
    std::uint16_t type = 0;
    std::uint16_t dnsClass = 0;
    std::uint8_t ednsVersion = 0;
};

// Dotted text of a wire name; a dot or backslash inside a label is written as a decimal escape, as in zone files,
// so no dot of the text is ever part of a label.
std::string nameText(const Bytes& wire) {
    std::string text;
    for (std::size_t at = 0; wire[at] != 0; at += 1 + wire[at]) {
        for (std::size_t i = 1; i <= wire[at]; ++i) {
            const char c = static_cast<char>(wire[at + i]);
            text += c == '.' ? "\\046" : c == '\\' ? "\\092" : std::string(1, c);
        }
        text += '.';
    }
    return text.empty() ? "." : text;
}

// What a correct server must make of the query, read independently of the code under test.
Query readQuery(std::span<const std::uint8_t> q) {
    Query query;
    std::size_t at = 12;
    const auto name = u16(&q[4]) == 1 ? readName(q, at, false) : std::nullopt;
    if (!name || q.size() - at < 4)
        return query;
    query.parsed = true;
    query.name = nameText(*name);
    query.type = u16(&q[at]);
    query.dnsClass = u16(&q[at + 2]);
    at += 4;
    query.questionEnd = at;
    const std::size_t before = std::size_t(u16(&q[6])) + u16(&q[8]);
    const std::size_t total = before + u16(&q[10]);
    bool opt = false;
    for (std::size_t i = 0; i < total && query.wellFormed; ++i) {
        auto owner = readName(q, at, true);
        if (!owner || q.size() - at < 10 || q.size() - at - 10 < u16(&q[at + 8])) {
            query.wellFormed = false;
            break;
        }
        if (u16(&q[at]) == dns::DNSWireType::opt) {
            // Options fill the data exactly: each a code, a length and that many bytes.
            const std::size_t length = u16(&q[at + 8]);
            std::size_t option = 0;
            while (length - option >= 4 && option + 4 + u16(&q[at + 10 + option + 2]) <= length)
                option += 4 + u16(&q[at + 10 + option + 2]);
            query.wellFormed = i >= before && !opt && owner->size() == 1 && option == length;
            opt = true;
            query.limit = std::clamp<std::size_t>(u16(&q[at + 2]), 512, dns::DNSResolver::kMaxUdpPayload);
            query.ednsVersion = q[at + 5];
        }
        at += 10 + u16(&q[at + 8]);
    }
    if (!query.wellFormed)
        query.limit = 512;
    return query;
}

std::string dataText(const Record& r) {
    char text[INET6_ADDRSTRLEN];
    switch (r.type) {
    case dns::DNSWireType::a:
        return inet_ntop(AF_INET, r.rdata.data(), text, sizeof text);
    case dns::DNSWireType::aaaa:
        return inet_ntop(AF_INET6, r.rdata.data(), text, sizeof text);
    case dns::DNSWireType::soa:
        return "";
    default:
        return nameText(r.rdata);
    }
}

// The code, AA flag and records of a reply to a standard query, against the model's.
void checkAnswer(const Query& query, const Message& m, bool mayRecurse) {
    const ZoneOracle::Expected expected = oracle().expect(query.name, query.type, query.dnsClass, mayRecurse);
    check(expected.outcome != ZoneOracle::Outcome::forward, "answered a query the zone leaves to the forwarders");
    check((m.flags & 0x0F) == expected.rcode, "response code not the zone's");
    check(bool(m.flags & 0x0400) == expected.authoritative, "AA flag not the zone's");
    std::vector<ZoneOracle::Record> answers;
    for (const Record& r : m.answers) {
        check(r.ttl == oracle().ttl(), "TTL not the zone's");
        answers.push_back({nameText(r.owner), r.type, dataText(r)});
    }
    std::sort(answers.begin(), answers.end());
    const auto records = [](const std::vector<Record>& section) {
        std::vector<ZoneOracle::Record> out;
        for (const Record& r : section) {
            if (r.type != dns::DNSWireType::opt)
                out.push_back({nameText(r.owner), r.type, dataText(r)});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<ZoneOracle::Record> additional = records(m.additional);
    if (m.flags & 0x0200) {
        check(std::includes(expected.answers.begin(), expected.answers.end(), answers.begin(), answers.end()),
              "a truncated answer holds records the zone does not");
        check(std::includes(expected.glue.begin(), expected.glue.end(), additional.begin(), additional.end()),
              "a truncated referral holds addresses the zone does not");
        return;
    }
    check(answers == expected.answers, "answer records not the zone's");
    check(additional == expected.glue, "additional records not the delegation's glue");
    if (!expected.referral.empty()) {
        check(records(m.authority) == expected.referral, "a referral without the delegation's NS records");
        return;
    }
    if (expected.denialZone) {
        check(m.authority.size() == 1 && m.authority[0].type == dns::DNSWireType::soa &&
                  nameText(m.authority[0].owner) == *expected.denialZone,
              "a denial without the SOA of its zone");
    } else {
        check(m.authority.empty(), "authority records where none belong");
    }
}

void checkReply(std::span<const std::uint8_t> q, std::span<const std::uint8_t> reply, bool forcedError,
                bool mayForward) {
    const Query query = readQuery(q);
    const Message m = readReply(reply);
    const std::uint16_t queryFlags = u16(&q[2]);
    const std::uint8_t rcode = m.flags & 0x0F;
    check(m.flags & 0x8000, "QR clear");
    check(m.id == u16(&q[0]), "id not echoed");
    check((m.flags & 0x7900) == (queryFlags & 0x7900), "opcode or RD not echoed");
    check(reply.size() <= query.limit, "larger than the client can take");
    // An opcode other than QUERY, NOTIFY and UPDATE is not implemented, question or not (as nsd and knot answer).
    const std::uint8_t opcode = (queryFlags >> 11) & 0x0F;
    if (opcode != 0 && opcode != 4 && opcode != 5 && u16(&q[4]) == 0) {
        check(reply.size() == 12 && rcode == dns::DNSRcode::notImp && m.qdCount == 0,
              "an unknown opcode without a question gets more than a bare NOTIMP header");
        return;
    }
    if (!query.parsed || !query.wellFormed) {
        check(reply.size() == 12 && rcode == dns::DNSRcode::formErr && m.qdCount == 0,
              "an unreadable query gets more than a bare FORMERR header");
        return;
    }
    check(m.qdCount == 1, "question not echoed");
    check(std::equal(q.begin() + 12, q.begin() + query.questionEnd, reply.begin() + 12, reply.begin() + m.questionEnd),
          "question not echoed as sent");
    // Only answers may make a reply larger than its query.
    const bool error = rcode != dns::DNSRcode::noError && rcode != dns::DNSRcode::nxDomain;
    const bool badVersion = std::any_of(m.additional.begin(), m.additional.end(),
                                        [](const Record& r) { return r.type == dns::DNSWireType::opt && r.ttl >> 24; });
    const auto opts = std::count_if(m.additional.begin(), m.additional.end(),
                                    [](const Record& r) { return r.type == dns::DNSWireType::opt; });
    if (error || badVersion || forcedError)
        check(reply.size() <= q.size() && m.answers.empty() && m.authority.empty() &&
                  m.additional.size() == std::size_t(opts),
              "an error reply amplifies");
    check(opts <= 1, "more than one OPT record");
    for (const auto* section : {&m.answers, &m.authority}) {
        for (const Record& r : *section) {
            check(r.ttl <= 0x7FFFFFFF, "TTL above 2^31 - 1");
            check(r.dnsClass == 1, "record class not IN");
        }
        for (std::size_t i = 0; i < section->size(); ++i) {
            for (std::size_t j = i + 1; j < section->size(); ++j)
                check(!((*section)[i] == (*section)[j]), "a record served twice");
        }
    }

    // The codec reads every question the server answered with authority.
    if ((m.flags & 0x0400) && !(m.flags & 0x0200) && !forcedError && !error) {
        const auto decoded = dns::DNSPacketCodec::decodeQuestions(q);
        check(decoded && decoded->questions.size() == 1, "the codec cannot read a question the server answered");
    }
    const bool standard = ((queryFlags >> 11) & 0x0F) == 0 && query.ednsVersion == 0;
    if (standard && !forcedError)
        checkAnswer(query, m, mayForward && (queryFlags & 0x0100));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65535)
        return 0;
    const dns::DNSResolver& r = resolver();
    const std::span<const std::uint8_t> query(data, size);
    Bytes out(dns::DNSResolver::kReplyBufferSize);
    for (const bool mayForward : {false, true}) {
        const dns::DNSReply reply = r.respond(query, mayForward, out);
        switch (reply.kind) {
        case dns::DNSReplyKind::drop:
            check(size < 12 || (data[2] & 0x80), "a query dropped without a reply");
            break;
        case dns::DNSReplyKind::reply:
            check(reply.size <= out.size(), "reply overran its buffer");
            checkReply(query, {out.data(), reply.size}, false, mayForward);
            check(bool(out[3] & 0x80) == mayForward, "RA does not say whether recursion is offered");
            break;
        case dns::DNSReplyKind::forward: {
            const Query parsed = readQuery(query);
            check(mayForward && (data[2] & 0x01) && parsed.parsed, "forwarded a query it may not relay");
            check(oracle().expect(parsed.name, parsed.type, parsed.dnsClass, true).outcome ==
                      ZoneOracle::Outcome::forward,
                  "relayed a query the zone answers");
            const std::size_t failed = r.respondWithCode(query, dns::DNSRcode::servFail, true, out);
            check(failed > 0, "no server failure reply for a relayed query");
            checkReply(query, {out.data(), failed}, true, mayForward);
            break;
        }
        }
    }
    (void)dns::DNSPacketCodec::decodeQuestions(query);
    return 0;
}
