#include "DNSConfigIO.h"
#include "DNSResolver.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace dns;
using dnstest::Bytes;
using dnstest::Reply;
using T = DNSRecordType;

namespace {

DNSServiceConfig fixture() {
    using dnstest::record;
    std::vector<DNSRecord> records = {
        record(T::a, "@", "10.0.0.1"),
        record(T::a, "www", "10.0.0.7"),
        record(T::a, "web", "10.0.0.8"),
        record(T::aaaa, "www", "2001:db8::7"),
        record(T::aaaa, "v6only", "2001:db8::6"),
        record(T::cname, "alias", "web"),
        record(T::cname, "double", "www"),
        record(T::cname, "double", "web"),
        record(T::a, "host1", "10.0.0.5"),
        record(T::a, "host2", "10.0.0.5"),
        record(T::a, "host3", "10.0.0.6"),
        record(T::ptr, "10.0.0.6", "srv"),
        record(T::a, "bad", "not-an-address"),
        record(T::a, "three", "1.2.3"),
        record(T::a, "host.sub.example.lan.", "10.0.0.9"),
        record(T::a, "outside.test.", "192.0.2.1"),
        record(T::cname, "loop1", "loop2"),
        record(T::cname, "loop2", "loop1"),
        record(T::cname, "gone", "missing"),
        record(T::cname, "ext", "www.other.org."),
    };
    for (int i = 0; i < 20; ++i)
        records.push_back(record(T::cname, "c" + std::to_string(i), "c" + std::to_string(i + 1)));
    for (int i = 0; i < 60; ++i)
        records.push_back(record(T::a, "many", "10.1.0." + std::to_string(i)));
    return dnstest::zoneConfig(records);
}

const DNSResolver& resolver() {
    static const DNSResolver instance(fixture());
    return instance;
}

// Every query asked is also answered with its lookup read ahead, as the server reads a batch; that reply must be the
// same, byte for byte.
DNSReply respond(const DNSResolver& r, const Bytes& query, bool mayForward, Bytes& out) {
    out.assign(DNSResolver::kReplyBufferSize, 0);
    const DNSReply reply = r.respond(query, mayForward, out);
    out.resize(reply.size);

    DNSResolver::Lookahead ahead;
    r.startLookahead(query, ahead);
    r.continueLookahead(ahead);
    r.finishLookahead(ahead);
    Bytes readAhead(DNSResolver::kReplyBufferSize, 0);
    const DNSReply again = r.respond(query, mayForward, readAhead, &ahead);
    readAhead.resize(again.size);
    EXPECT_EQ(again.kind, reply.kind);
    EXPECT_EQ(readAhead, out) << "a lookup read ahead changed the reply";
    return reply;
}

Reply ask(const Bytes& query, bool mayForward = false, const DNSResolver& r = resolver()) {
    Bytes out;
    const DNSReply reply = respond(r, query, mayForward, out);
    EXPECT_EQ(reply.kind, DNSReplyKind::reply);
    const auto parsed = dnstest::parseReply(out);
    EXPECT_TRUE(parsed) << "reply must be a well-formed message";
    return parsed.value_or(Reply{});
}

std::vector<std::string> describe(const std::vector<dnstest::Record>& records) {
    std::vector<std::string> lines;
    for (const auto& r : records)
        lines.push_back(r.owner + " " + std::to_string(r.type) + " " + r.data);
    return lines;
}

} // namespace

TEST(DNSResolver, AnswersFromTheZone) {
    struct Case {
        std::string name;
        std::uint16_t type;
        std::uint8_t rcode;
        std::vector<std::string> answers;
        std::string soa; // owner of the SOA in the authority section, if one is there
    };
    const std::string soa = "example.lan.";
    // Each /24 its addresses fall in is a zone of its own, as an operator sets reverse zones up.
    const std::string reverse = "0.0.10.in-addr.arpa.";
    const std::string none;
    const Case cases[] = {
        {"www.example.lan", 1, 0, {"www.example.lan. 1 10.0.0.7"}, none},
        {"www.example.lan", 28, 0, {"www.example.lan. 28 2001:db8::7"}, none},
        {"v6only.example.lan", 1, 0, {}, soa},
        {"www.example.lan", 15, 0, {}, soa},
        {"nope.example.lan", 1, 3, {}, soa},
        {"alias.example.lan", 1, 0, {"alias.example.lan. 5 web.example.lan.", "web.example.lan. 1 10.0.0.8"}, none},
        {"alias.example.lan", 5, 0, {"alias.example.lan. 5 web.example.lan."}, none},
        {"alias.example.lan", 255, 0, {"alias.example.lan. 5 web.example.lan."}, none},
        {"alias.example.lan", 15, 0, {"alias.example.lan. 5 web.example.lan."}, soa},
        {"double.example.lan", 1, 0, {"double.example.lan. 5 web.example.lan.", "web.example.lan. 1 10.0.0.8"}, none},
        {"bad.example.lan", 1, 0, {}, soa},
        {"5.0.0.10.in-addr.arpa", 12, 0, {"5.0.0.10.in-addr.arpa. 12 host1.example.lan."}, none},
        {"6.0.0.10.in-addr.arpa", 12, 0, {"6.0.0.10.in-addr.arpa. 12 srv.example.lan."}, none},
        {"5.0.0.10.in-addr.arpa", 1, 0, {}, reverse},
        {"5.0.0.10.in-addr.arpa", 6, 0, {}, reverse},
        {"5.0.0.10.in-addr.arpa", 2, 0, {}, reverse},
        {"99.0.0.10.in-addr.arpa", 12, 3, {}, reverse},
        {"x.5.0.0.10.in-addr.arpa", 12, 3, {}, reverse},
        {"0.0.10.in-addr.arpa", 2, 0, {"0.0.10.in-addr.arpa. 2 ns1.example.lan."}, none},
        {"0.0.10.in-addr.arpa", 12, 0, {}, reverse},
        {"5.0.1.10.in-addr.arpa", 1, 0, {}, "0.1.10.in-addr.arpa."},
        {"example.lan", 2, 0, {"example.lan. 2 ns1.example.lan."}, none},
        {"sub.example.lan", 1, 0, {}, soa},
        {"gone.example.lan", 1, 3, {"gone.example.lan. 5 missing.example.lan."}, soa},
        {"ext.example.lan", 1, 0, {"ext.example.lan. 5 www.other.org."}, none},
        {"loop1.example.lan",
         1,
         0,
         {"loop1.example.lan. 5 loop2.example.lan.", "loop2.example.lan. 5 loop1.example.lan."},
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " type " + std::to_string(c.type));
        const Reply reply = ask(dnstest::buildQuery(c.name, c.type));
        EXPECT_EQ(reply.rcode(), c.rcode);
        EXPECT_TRUE(reply.aa());
        EXPECT_FALSE(reply.tc());
        EXPECT_EQ(describe(reply.answers), c.answers);
        ASSERT_EQ(reply.authority.size(), c.soa.empty() ? 0u : 1u);
        if (!c.soa.empty()) {
            EXPECT_EQ(reply.authority[0].owner, c.soa);
            EXPECT_EQ(reply.authority[0].type, DNSWireType::soa);
        }
    }
}

// Each type of the table is taken by the editor's check, kept through the configuration file, indexed without a
// warning and served under its own wire number: a type added to the table alone is missed on one of these roads.
TEST(DNSResolver, EveryRecordTypeIsSavedIndexedAndServed) {
    for (const DNSRecordTypeInfo& type : kDNSRecordTypes) {
        SCOPED_TRACE(std::string(type.name));
        std::string name, asked;
        switch (type.owner) {
        case DNSOwnerKind::hostName:
            name = "host";
            asked = "host.example.lan.";
            break;
        case DNSOwnerKind::reverseAddress:
            name = "10.0.0.9";
            asked = "9.0.0.10.in-addr.arpa.";
            break;
        }
        std::string value;
        switch (type.value) {
        case DNSValueKind::ipv4:
            value = "10.0.0.9";
            break;
        case DNSValueKind::ipv6:
            value = "2001:db8::9";
            break;
        case DNSValueKind::hostName:
            value = "target.example.lan.";
            break;
        }
        EXPECT_EQ(recordProblem(type.type, name, value), std::nullopt);

        const DNSServiceConfig config =
            DNSConfigIO::decode(DNSConfigIO::encode(dnstest::zoneConfig({dnstest::record(type.type, name, value)})));
        ASSERT_EQ(config.records.size(), 1u);
        EXPECT_EQ(config.records[0].type, type.type);
        EXPECT_TRUE(RecordIndex(config).findings().empty());

        // A delegation's name servers come as a referral, every other set as the answer.
        const DNSResolver served(config);
        const Reply reply = ask(dnstest::buildQuery(asked, wireType(type.type)), false, served);
        std::vector<dnstest::Record> records = reply.answers;
        records.insert(records.end(), reply.authority.begin(), reply.authority.end());
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const dnstest::Record& record) {
            return record.owner == asked && record.type == wireType(type.type) && record.data == value;
        }));
    }
}

TEST(DNSResolver, ReverseZonesAnswerTheirOwnSoa) {
    const Reply soa = ask(dnstest::buildQuery("0.0.10.in-addr.arpa", 6));
    EXPECT_TRUE(soa.aa());
    ASSERT_EQ(soa.answers.size(), 1u);
    EXPECT_EQ(soa.answers[0].owner, "0.0.10.in-addr.arpa.");
    EXPECT_EQ(soa.answers[0].data.substr(0, 38), "ns1.example.lan. hostmaster.example.la");

    // Name servers configured for a reverse zone are its own; one below its apex delegates part of it.
    using dnstest::record;
    const DNSResolver configured(dnstest::zoneConfig({
        record(T::a, "www", "10.0.0.7"),
        record(T::ns, "0.0.10.in-addr.arpa.", "ns.other.org."),
        record(T::ns, "128.0.0.10.in-addr.arpa.", "ns.other.org."),
    }));
    const Reply ns = ask(dnstest::buildQuery("0.0.10.in-addr.arpa", 2), false, configured);
    EXPECT_TRUE(ns.aa());
    EXPECT_EQ(describe(ns.answers), std::vector<std::string>{"0.0.10.in-addr.arpa. 2 ns.other.org."});
    const Reply below = ask(dnstest::buildQuery("1.128.0.0.10.in-addr.arpa", 12), false, configured);
    EXPECT_FALSE(below.aa());
    EXPECT_EQ(describe(below.authority), std::vector<std::string>{"128.0.0.10.in-addr.arpa. 2 ns.other.org."});
}

// NS records below the apex hand their names to other servers: a referral there, never an answer or a denial.
TEST(DNSResolver, ReferralsAtAndBelowADelegation) {
    using dnstest::record;
    const DNSResolver delegating(dnstest::zoneConfig({
        record(T::a, "www", "10.0.0.7"),
        record(T::ns, "deleg", "ns.deleg.example.lan."),
        record(T::ns, "deleg", "ns.other.org."),
        record(T::a, "ns.deleg.example.lan.", "10.0.0.40"),
        record(T::a, "host.deleg.example.lan.", "10.0.0.41"),
        record(T::ns, "printers", "www.example.lan."),
        record(T::cname, "tocut", "host.deleg.example.lan."),
        record(T::cname, "toglue", "ns.deleg.example.lan."),
        record(T::cname, "tothecut", "deleg.example.lan."),
        record(T::cname, "twice", "tocut"),
    }));
    const std::vector<std::string> delegNs = {"deleg.example.lan. 2 ns.deleg.example.lan.",
                                              "deleg.example.lan. 2 ns.other.org."};
    const std::vector<std::string> delegGlue = {"ns.deleg.example.lan. 1 10.0.0.40"};
    struct Case {
        std::string name;
        std::uint16_t type;
        std::vector<std::string> authority;
        std::vector<std::string> additional;
    };
    const Case cases[] = {
        {"deleg.example.lan", 1, delegNs, delegGlue},
        {"deleg.example.lan", 2, delegNs, delegGlue},
        {"deleg.example.lan", 255, delegNs, delegGlue},
        {"ns.deleg.example.lan", 1, delegNs, delegGlue},
        {"host.deleg.example.lan", 1, delegNs, delegGlue},
        {"nope.deleg.example.lan", 1, delegNs, delegGlue},
        {"a.b.deleg.example.lan", 43, delegNs, delegGlue},
        {"x.printers.example.lan", 28, {"printers.example.lan. 2 www.example.lan."}, {"www.example.lan. 1 10.0.0.7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " type " + std::to_string(c.type));
        const Reply reply = ask(dnstest::buildQuery(c.name, c.type), false, delegating);
        EXPECT_EQ(reply.rcode(), 0);
        EXPECT_FALSE(reply.aa());
        EXPECT_TRUE(reply.answers.empty());
        EXPECT_EQ(describe(reply.authority), c.authority);
        EXPECT_EQ(describe(reply.additional), c.additional);
    }
    // A CNAME chain that enters the delegation keeps its CNAMEs and ends in the same referral, whatever the type;
    // the CNAMEs are the zone's own, so the reply is authoritative for them (as nsd and knot answer).
    struct Chain {
        std::string name;
        std::vector<std::string> cnames;
    };
    const Chain chains[] = {
        {"tocut.example.lan", {"tocut.example.lan. 5 host.deleg.example.lan."}},
        {"toglue.example.lan", {"toglue.example.lan. 5 ns.deleg.example.lan."}},
        {"tothecut.example.lan", {"tothecut.example.lan. 5 deleg.example.lan."}},
        {"twice.example.lan",
         {"tocut.example.lan. 5 host.deleg.example.lan.", "twice.example.lan. 5 tocut.example.lan."}},
    };
    for (const Chain& c : chains) {
        for (const std::uint16_t type : {1, 28, 15, 2}) {
            for (const bool edns : {false, true}) {
                SCOPED_TRACE(c.name + " type " + std::to_string(type) + (edns ? " EDNS" : ""));
                dnstest::QuerySpec spec{.questions = {{c.name, type}}};
                if (edns)
                    spec.ednsPayload = 1232;
                const Reply reply = ask(dnstest::buildQuery(spec), false, delegating);
                EXPECT_EQ(reply.rcode(), 0);
                EXPECT_TRUE(reply.aa());
                std::vector<std::string> answers = describe(reply.answers);
                std::sort(answers.begin(), answers.end());
                EXPECT_EQ(answers, c.cnames);
                EXPECT_EQ(describe(reply.authority), delegNs);
                EXPECT_EQ(describe(reply.additional), delegGlue);
            }
        }
    }
    // DS through a CNAME to the cut is the parent's denial; below the cut it is the child's, so a referral.
    const Reply dsAtCut = ask(dnstest::buildQuery("tothecut.example.lan", 43), false, delegating);
    EXPECT_TRUE(dsAtCut.aa());
    ASSERT_EQ(dsAtCut.authority.size(), 1u);
    EXPECT_EQ(dsAtCut.authority[0].type, DNSWireType::soa);
    const Reply dsBelow = ask(dnstest::buildQuery("tocut.example.lan", 43), false, delegating);
    EXPECT_EQ(describe(dsBelow.authority), delegNs);
    // DS records live on the parent's side of the cut: its own denial.
    const Reply ds = ask(dnstest::buildQuery("deleg.example.lan", 43), false, delegating);
    EXPECT_TRUE(ds.aa());
    EXPECT_EQ(ds.rcode(), 0);
    ASSERT_EQ(ds.authority.size(), 1u);
    EXPECT_EQ(ds.authority[0].owner, "example.lan.");
    EXPECT_EQ(ds.authority[0].type, DNSWireType::soa);
    // The apex's NS records are the zone's own.
    const Reply apex = ask(dnstest::buildQuery("example.lan", 2), false, delegating);
    EXPECT_TRUE(apex.aa());
    EXPECT_EQ(apex.answers.size(), 1u);
}

// Addresses at or below a delegation are the child zone's: they name nothing in reverse and open no reverse zone,
// but for the glue of the delegation's own name servers.
TEST(DNSResolver, NoReverseDataFromBelowADelegation) {
    using dnstest::record;
    const DNSResolver delegating(dnstest::zoneConfig({
        record(T::a, "www", "10.0.0.7"),
        record(T::ns, "child1", "ns.child1.example.lan."),
        record(T::a, "child1", "10.1.1.1"),
        record(T::a, "ns.child1.example.lan.", "10.0.0.40"),
        record(T::ns, "child2", "ns.other.org."),
        record(T::a, "www.child2.example.lan.", "10.1.1.2"),
        record(T::a, "later", "10.0.0.41"),
        record(T::a, "below.child2.example.lan.", "10.0.0.41"),
        record(T::a, "first.child2.example.lan.", "10.0.0.42"),
        record(T::a, "then", "10.0.0.42"),
        // A cut within the delegated part is the child's data: its server's address is no glue of this zone, but
        // an address the zone's own delegation names still is, however deep it lies.
        record(T::ns, "inner.child1.example.lan.", "ns.inner.child1.example.lan."),
        record(T::a, "ns.inner.child1.example.lan.", "10.0.0.43"),
        record(T::ns, "child1", "deep.inner.child1.example.lan."),
        record(T::a, "deep.inner.child1.example.lan.", "10.0.0.44"),
    }));
    struct Case {
        std::string name;
        std::uint16_t type;
        bool inZone;
        std::uint8_t rcode;
        std::vector<std::string> answers;
    };
    const Case cases[] = {
        {"1.1.1.10.in-addr.arpa", 12, false, 0, {}},
        {"2.1.1.10.in-addr.arpa", 12, false, 0, {}},
        {"1.1.10.in-addr.arpa", 6, false, 0, {}},
        {"40.0.0.10.in-addr.arpa", 12, true, 0, {"40.0.0.10.in-addr.arpa. 12 ns.child1.example.lan."}},
        {"41.0.0.10.in-addr.arpa", 12, true, 0, {"41.0.0.10.in-addr.arpa. 12 later.example.lan."}},
        {"42.0.0.10.in-addr.arpa", 12, true, 0, {"42.0.0.10.in-addr.arpa. 12 then.example.lan."}},
        {"43.0.0.10.in-addr.arpa", 12, true, DNSRcode::nxDomain, {}},
        {"44.0.0.10.in-addr.arpa", 12, true, 0, {"44.0.0.10.in-addr.arpa. 12 deep.inner.child1.example.lan."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(delegating.isInZone(c.name), c.inZone);
        const Reply reply = ask(dnstest::buildQuery(c.name, c.type), false, delegating);
        EXPECT_EQ(reply.rcode(), c.inZone ? c.rcode : DNSRcode::refused);
        EXPECT_EQ(describe(reply.answers), c.answers);
    }
    // The inner server's own name is referred to the zone's delegation, as its address is not the zone's to name.
    const Reply forward = ask(dnstest::buildQuery("ns.inner.child1.example.lan", 1), false, delegating);
    EXPECT_FALSE(forward.aa());
    EXPECT_TRUE(forward.answers.empty());
    EXPECT_FALSE(forward.authority.empty());
}

TEST(DNSResolver, ApexSoaAnyAndNameServers) {
    // Names in the data point into the question as it was sent, letter case and all, as nsd and knot write them.
    const Reply soa = ask(dnstest::buildQuery("EXAMPLE.lan.", 6));
    ASSERT_EQ(soa.answers.size(), 1u);
    const std::string serial = std::to_string(resolver().index().serial());
    EXPECT_EQ(soa.answers[0].data, "ns1.EXAMPLE.lan. hostmaster.EXAMPLE.lan. " + serial + " 3600 600 86400 300");
    EXPECT_EQ(soa.answers[0].ttl, 300u);

    // ANY gets one RRset, never the whole node (RFC 8482): no reply to reflect at a victim.
    const Reply any = ask(dnstest::buildQuery("example.lan", 255));
    ASSERT_EQ(any.answers.size(), 1u);
    EXPECT_EQ(any.answers[0].type, DNSWireType::soa);
    EXPECT_EQ(describe(ask(dnstest::buildQuery("www.example.lan", 255)).answers),
              std::vector<std::string>{"www.example.lan. 1 10.0.0.7"});

    // An explicit apex NS replaces the synthesised one; the serial follows the content.
    auto config = fixture();
    config.records.push_back(dnstest::record(T::ns, "@", "dns.example.lan."));
    const DNSResolver withNs(config);
    EXPECT_EQ(describe(ask(dnstest::buildQuery("example.lan", 2), false, withNs).answers),
              std::vector<std::string>{"example.lan. 2 dns.example.lan."});
    // The SOA names the configured server as the primary, not a name the zone no longer holds.
    const Reply soaWithNs = ask(dnstest::buildQuery("example.lan", 6), false, withNs);
    ASSERT_EQ(soaWithNs.answers.size(), 1u);
    EXPECT_TRUE(soaWithNs.answers[0].data.starts_with("dns.example.lan. hostmaster.example.lan. "));
    EXPECT_NE(withNs.index().serial(), resolver().index().serial());
    EXPECT_EQ(DNSResolver(fixture()).index().serial(), resolver().index().serial());
}

// Names in record data point at names already in the reply, so each reply is as long as nsd's and knot's.
TEST(DNSResolver, CompressesNamesInRecordData) {
    const std::pair<std::string, std::uint16_t> queries[] = {
        {"example.lan", 2},       // 12 + question 17 + NS (2 + 10 + "ns1" and a pointer) = 47
        {"alias.example.lan", 1}, // 12 + 23 + CNAME (2 + 10 + "web" and a pointer) + A (2 + 10 + 4) = 69
        {"nope.example.lan",
         1}, // 12 + 22 + SOA (pointer, 10, "ns1" and a pointer, "hostmaster" and a pointer, 20) = 85
        {"5.0.0.10.in-addr.arpa", 12}, // 12 + 27 + PTR (2 + 10 + "host1.example.lan.") = 70
        {"EXAMPLE.lan", 6},            // 12 + 17 + SOA (2 + 10 + 6 + 13 + 20) = 80
    };
    const std::size_t sizes[] = {47, 69, 85, 70, 80};
    for (std::size_t i = 0; i < std::size(queries); ++i) {
        SCOPED_TRACE(queries[i].first);
        Bytes out;
        respond(resolver(), dnstest::buildQuery(queries[i].first, queries[i].second), false, out);
        EXPECT_EQ(out.size(), sizes[i]);
        EXPECT_TRUE(dnstest::parseReply(out));
    }
}

// Zone transfers, other opcodes and broken OPT records get the codes nsd and knot give; nothing is looked up.
TEST(DNSResolver, RefusesTransfersAndBrokenOptRecords) {
    const Bytes opt = {0, 0, 41, 0x04, 0xD0, 0, 0, 0, 0, 0, 0};
    const auto withRecords = [](Bytes query, std::size_t countAt, std::uint8_t count, const Bytes& records) {
        query[countAt + 1] = count;
        query.insert(query.end(), records.begin(), records.end());
        return query;
    };
    Bytes twoOpts = opt;
    twoOpts.insert(twoOpts.end(), opt.begin(), opt.end());
    Bytes namedOpt = {1, 'x'};
    namedOpt.insert(namedOpt.end(), opt.begin(), opt.end());
    // Option code 10, length 8, in 6 bytes of OPT data; and 2 bytes that cannot hold an option's header.
    const Bytes longOption = {0, 0, 41, 0x04, 0xD0, 0, 0, 0, 0, 0, 6, 0, 10, 0, 8, 1, 2};
    const Bytes cutOption = {0, 0, 41, 0x04, 0xD0, 0, 0, 0, 0, 0, 2, 0, 10};
    const Bytes www = dnstest::buildQuery("www.example.lan", 1);
    struct Case {
        const char* label;
        Bytes query;
        std::uint8_t rcode;
    };
    const Case cases[] = {
        {"AXFR", dnstest::buildQuery("example.lan", 252), DNSRcode::notImp},
        {"AXFR at a CNAME", dnstest::buildQuery("alias.example.lan", 252), DNSRcode::notImp},
        {"AXFR outside the zone", dnstest::buildQuery("www.other.org", 252), DNSRcode::notImp},
        {"IXFR", dnstest::buildQuery("example.lan", 251), DNSRcode::notAuth},
        {"NOTIFY", dnstest::buildQuery({.flags = 4 << 11, .questions = {{"example.lan", 6}}}), DNSRcode::notAuth},
        {"UPDATE", dnstest::buildQuery({.flags = 5 << 11, .questions = {{"example.lan", 6}}}), DNSRcode::notAuth},
        {"two OPT records", withRecords(www, 10, 2, twoOpts), DNSRcode::formErr},
        {"an OPT record not owned by the root", withRecords(www, 10, 1, namedOpt), DNSRcode::formErr},
        {"an OPT record in the answer section", withRecords(www, 6, 1, opt), DNSRcode::formErr},
        {"an answer counted but missing", withRecords(www, 6, 1, {}), DNSRcode::formErr},
        {"an EDNS option longer than the OPT data", withRecords(www, 10, 1, longOption), DNSRcode::formErr},
        {"an EDNS option header cut short", withRecords(www, 10, 1, cutOption), DNSRcode::formErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool mayForward : {false, true}) {
            const Reply reply = ask(c.query, mayForward);
            EXPECT_EQ(reply.rcode(), c.rcode);
            EXPECT_FALSE(reply.aa());
            // A message that does not read whole gets the header alone, as from nsd.
            EXPECT_EQ(reply.questions.size(), c.rcode == DNSRcode::formErr ? 0u : 1u);
            EXPECT_TRUE(reply.answers.empty());
            EXPECT_TRUE(reply.authority.empty());
        }
    }
}

TEST(DNSResolver, CnameChainsStopAfterSixteenLinks) {
    const Reply reply = ask(dnstest::buildQuery("c0.example.lan", 1));
    EXPECT_EQ(reply.rcode(), 0);
    ASSERT_EQ(reply.answers.size(), 16u);
    EXPECT_EQ(reply.answers.back().owner, "c15.example.lan.");
}

TEST(DNSResolver, OutsideTheZoneIsRefusedOrForwarded) {
    const std::pair<std::string, std::uint16_t> outside[] = {
        {"www.other.org", 1}, {"outside.test", 1}, {"7.7.7.7.in-addr.arpa", 12}, {"10.in-addr.arpa", 6}};
    for (const auto& [name, type] : outside) {
        SCOPED_TRACE(name);
        const Reply refused = ask(dnstest::buildQuery(name, type));
        EXPECT_EQ(refused.rcode(), DNSRcode::refused);
        EXPECT_FALSE(refused.aa());
        EXPECT_FALSE(refused.ra());
        Bytes out;
        EXPECT_EQ(respond(resolver(), dnstest::buildQuery(name, type), true, out).kind, DNSReplyKind::forward);
    }
    // Without RD the client asked us alone: nothing is relayed, however it could be.
    const Reply noRecursion = ask(dnstest::buildQuery({.flags = 0, .questions = {{"www.other.org", 1}}}), true);
    EXPECT_EQ(noRecursion.rcode(), DNSRcode::refused);
    EXPECT_TRUE(noRecursion.ra());
    EXPECT_EQ(noRecursion.questions, std::vector<std::string>{"www.other.org."});

    // In-zone answers are never forwarded, and carry RA when the client may recurse.
    const Reply local = ask(dnstest::buildQuery("nope.example.lan", 1), true);
    EXPECT_EQ(local.rcode(), DNSRcode::nxDomain);
    EXPECT_TRUE(local.ra());

    const Reply chaos = ask(dnstest::buildQuery("www.example.lan", 1, 3), true);
    EXPECT_EQ(chaos.rcode(), DNSRcode::refused);
    EXPECT_EQ(ask(dnstest::buildQuery("www.example.lan", 1, 255)).answers.size(), 1u);
}

TEST(DNSResolver, HeaderRules) {
    Bytes out;
    // Responses and datagrams shorter than a header get nothing.
    EXPECT_EQ(
        respond(resolver(), dnstest::buildQuery({.flags = 0x8100, .questions = {{"www.example.lan", 1}}}), false, out)
            .kind,
        DNSReplyKind::drop);
    EXPECT_EQ(respond(resolver(), Bytes(11, 0), false, out).kind, DNSReplyKind::drop);

    const Reply noRecursion = ask(dnstest::buildQuery({.id = 7, .flags = 0, .questions = {{"www.example.lan", 1}}}));
    EXPECT_EQ(noRecursion.id, 7);
    EXPECT_TRUE(noRecursion.qr());
    EXPECT_FALSE(noRecursion.rd());
    EXPECT_TRUE(ask(dnstest::buildQuery("www.example.lan", 1)).rd());

    const Reply status = ask(dnstest::buildQuery({.flags = 2 << 11, .questions = {{"www.example.lan", 1}}}));
    EXPECT_EQ(status.rcode(), DNSRcode::notImp);
    EXPECT_EQ(status.opcode(), 2);
    EXPECT_TRUE(status.answers.empty());
    // An opcode not spoken here is not implemented whether or not a question follows; NOTIFY and UPDATE without
    // one are malformed, as nsd and knot answer.
    for (const auto& [opcode, rcode] :
         {std::pair{1, DNSRcode::notImp}, std::pair{2, DNSRcode::notImp}, std::pair{15, DNSRcode::notImp},
          std::pair{4, DNSRcode::formErr}, std::pair{5, DNSRcode::formErr}}) {
        SCOPED_TRACE(opcode);
        const Reply bare = ask({0x42, 0x42, std::uint8_t(opcode << 3), 0, 0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(bare.rcode(), rcode);
        EXPECT_EQ(bare.opcode(), opcode);
        EXPECT_TRUE(bare.questions.empty());
    }
}

// Anything but one whole question gets the bare header back with FORMERR: never more bytes than were sent, and
// counts that match what follows.
TEST(DNSResolver, MalformedQueriesGetABareFormErr) {
    using dnstest::wire;
    const auto message = [](std::uint16_t qdCount, std::initializer_list<Bytes> parts) {
        Bytes out = {
            0x42, 0x42, 0x01, 0x00, static_cast<std::uint8_t>(qdCount >> 8), static_cast<std::uint8_t>(qdCount), 0, 0,
            0,    0,    0,    0};
        for (const Bytes& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const Bytes typeA = {0, 1, 0, 1};
    // 15 questions, each a 60-byte name's last label and a pointer to the rest, then one cut short: 356 bytes.
    Bytes amplifier = message(16, {wire(std::string(60, 'a') + ".example.lan"), typeA});
    for (int i = 1; i < 15; ++i)
        amplifier.insert(amplifier.end(), {1, 'x', 0xC0, 12, 0, 1, 0, 1});
    amplifier.resize(amplifier.size() + 356 - amplifier.size() - 3, 0x3F);
    amplifier.insert(amplifier.end(), {0x3F, 'y', 'y'});

    const std::pair<const char*, Bytes> cases[] = {
        {"15 compressed questions and a broken one", amplifier},
        {"no question", message(0, {})},
        {"two good questions", message(2, {wire("www.example.lan"), typeA, wire("web.example.lan"), typeA})},
        {"a pointer into the header", message(1, {Bytes{0xC0, 2}, typeA})},
        {"a pointer to itself", message(1, {Bytes{0xC0, 12}, typeA})},
        {"type and class cut short", message(1, {wire("www.example.lan"), Bytes{0, 1}})},
        {"a label past the end", message(1, {Bytes{9, 'w', 'w'}})},
    };
    for (const auto& [label, query] : cases) {
        SCOPED_TRACE(label);
        for (const bool mayForward : {false, true}) {
            Bytes out;
            ASSERT_EQ(respond(resolver(), query, mayForward, out).kind, DNSReplyKind::reply);
            ASSERT_EQ(out.size(), 12u);
            EXPECT_LE(out.size(), query.size());
            EXPECT_EQ(out[0], 0x42);
            EXPECT_EQ(out[2], 0x81) << "QR, opcode 0, RD echoed";
            EXPECT_EQ(out[3] & 0x0F, DNSRcode::formErr);
            EXPECT_EQ(Bytes(out.begin() + 4, out.end()), Bytes(8, 0)) << "no question, no records";
        }
    }
    EXPECT_EQ(amplifier.size(), 356u);
}

TEST(DNSResolver, ServesEachRecordOnceWithASendableTtl) {
    using dnstest::record;
    auto config = dnstest::zoneConfig({
        record(T::a, "www", "10.0.0.7"),
        record(T::a, "WWW", " 10.0.0.7"),
        record(T::a, "www", "10.0.0.8"),
        record(T::a, "www.example.lan.", "10.0.0.7"),
        record(T::aaaa, "www", "2001:db8::7"),
        record(T::aaaa, "www", "2001:DB8:0::7"),
        record(T::ns, "@", "dns.example.lan."),
        record(T::ns, "@", "DNS.example.lan"),
    });
    const std::pair<std::uint32_t, std::uint32_t> ttls[] = {
        {300, 300}, {0x7FFFFFFF, 0x7FFFFFFF}, {0x80000000, 0x7FFFFFFF}, {0xFFFFFFFF, 0x7FFFFFFF}};
    for (const auto& [configured, sent] : ttls) {
        SCOPED_TRACE(configured);
        config.ttl = configured;
        const DNSResolver zone(config);
        const Reply a = ask(dnstest::buildQuery("www.example.lan", 1), false, zone);
        EXPECT_EQ(describe(a.answers),
                  (std::vector<std::string>{"www.example.lan. 1 10.0.0.7", "www.example.lan. 1 10.0.0.8"}));
        EXPECT_EQ(ask(dnstest::buildQuery("www.example.lan", 28), false, zone).answers.size(), 1u);
        EXPECT_EQ(ask(dnstest::buildQuery("example.lan", 2), false, zone).answers.size(), 1u);
        EXPECT_EQ(ask(dnstest::buildQuery("www.example.lan.", 1), false, zone).answers.size(), 2u);

        const Reply missing = ask(dnstest::buildQuery("nope.example.lan", 1), false, zone);
        ASSERT_EQ(missing.authority.size(), 1u);
        for (const auto& r : a.answers)
            EXPECT_EQ(r.ttl, sent);
        EXPECT_EQ(missing.authority[0].ttl, sent);
        EXPECT_TRUE(missing.authority[0].data.ends_with(" " + std::to_string(sent))) << "SOA minimum";
    }
}

// The lookahead hashes a name as sent, folding as it reads: it must land where the folded name's lookup does.
TEST(DNSResolver, ALookaheadHashesTheFoldedName) {
    const std::string names[] = {
        std::string("\0", 1),
        "\3WwW\7ExAmPlE\3lAn",
        std::string("\x0a@[`{AZaz09-_\2\xC3\x84\x0b" "CAFE\xD7\xC1\xDA" "Z.\0", 27),
        std::string("\x3f") + std::string(63, 'Q') + std::string("\0", 1),
    };
    for (const std::string& sent : names) {
        std::string folded = sent;
        for (char& c : folded)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        EXPECT_EQ(resolver().index().startLookup(sent), RecordIndex::hash(folded)) << testing::PrintToString(sent);
    }
}

TEST(DNSResolver, EchoesTheQuestionAsSent) {
    const Reply reply = ask(dnstest::buildQuery("WwW.ExAmPlE.lAn", 1));
    EXPECT_EQ(reply.questions, std::vector<std::string>{"WwW.ExAmPlE.lAn."});
    ASSERT_EQ(reply.answers.size(), 1u);
    EXPECT_EQ(reply.answers[0].owner, "WwW.ExAmPlE.lAn.");
}

TEST(DNSResolver, TruncatesToWholeRecordsAndHonoursEdns) {
    const Reply plain = ask(dnstest::buildQuery("many.example.lan", 1));
    EXPECT_TRUE(plain.tc());
    EXPECT_GT(plain.answers.size(), 0u);
    EXPECT_LT(plain.answers.size(), 60u);
    Bytes out;
    respond(resolver(), dnstest::buildQuery("many.example.lan", 1), false, out);
    EXPECT_LE(out.size(), 512u);

    const Reply edns = ask(dnstest::buildQuery({.questions = {{"many.example.lan", 1}}, .ednsPayload = 4096}));
    EXPECT_FALSE(edns.tc());
    EXPECT_EQ(edns.answers.size(), 60u);
    EXPECT_EQ(edns.ednsPayload, DNSResolver::kMaxUdpPayload);

    const Reply small = ask(dnstest::buildQuery({.questions = {{"many.example.lan", 1}}, .ednsPayload = 100}));
    EXPECT_TRUE(small.tc());
    EXPECT_LE(small.answers.size(), plain.answers.size()) << "a small EDNS size still allows 512 bytes";

    const Reply badVersion =
        ask(dnstest::buildQuery({.questions = {{"www.example.lan", 1}}, .ednsPayload = 1232, .ednsVersion = 1}));
    EXPECT_EQ(badVersion.rcode(), 16);
    EXPECT_TRUE(badVersion.answers.empty());
}

TEST(DNSResolver, KnowsItsZoneAndForwardsOnlyWithForwarders) {
    const Reply found = ask(dnstest::buildQuery("alias.example.lan.", 1));
    EXPECT_EQ(describe(found.answers),
              (std::vector<std::string>{"alias.example.lan. 5 web.example.lan.", "web.example.lan. 1 10.0.0.8"}));
    EXPECT_TRUE(found.aa());

    const Reply missing = ask(dnstest::buildQuery("nope.example.lan", 1));
    EXPECT_EQ(missing.rcode(), 3);
    ASSERT_EQ(missing.authority.size(), 1u);
    EXPECT_EQ(missing.authority[0].type, DNSWireType::soa);

    EXPECT_EQ(ask(dnstest::buildQuery("www.other.org.", 1)).rcode(), DNSRcode::refused) << "no forwarders offered";
    const DNSResolver forwarding(dnstest::zoneConfig({}, {"192.0.2.53"}));
    Bytes out;
    EXPECT_EQ(respond(forwarding, dnstest::buildQuery("www.other.org.", 1), true, out).kind, DNSReplyKind::forward);

    EXPECT_TRUE(resolver().isInZone("WWW.example.lan"));
    EXPECT_TRUE(resolver().isInZone("5.0.0.10.in-addr.arpa."));
    EXPECT_TRUE(resolver().isInZone("99.0.0.10.in-addr.arpa."));
    EXPECT_FALSE(resolver().isInZone("7.7.7.7.in-addr.arpa."));
    EXPECT_FALSE(resolver().isInZone("outside.test."));
    EXPECT_FALSE(resolver().isInZone("notexample.lan."));
}

// A large zone goes through the file and into the index whole: every name, its reverse name and its /24 reverse zone.
TEST(DNSResolver, LoadsAHundredThousandNames) {
    constexpr int kNames = 100000;
    std::vector<DNSRecord> records;
    records.reserve(kNames + 1);
    const auto address = [](int i) {
        return "10." + std::to_string(i >> 16) + "." + std::to_string((i >> 8) & 0xFF) + "." + std::to_string(i & 0xFF);
    };
    for (int i = 0; i < kNames; ++i)
        records.push_back(dnstest::record(T::a, "node" + std::to_string(i), address(i)));
    records.push_back(dnstest::record(T::ns, "node7", "ns.other.org."));
    const DNSServiceConfig config = DNSConfigIO::decode(DNSConfigIO::encode(dnstest::zoneConfig(records)));
    ASSERT_EQ(config.records.size(), records.size());
    const DNSResolver loaded(config);
    // The apex, each name, each address's reverse name but the delegated one's, and one reverse zone per /24.
    const std::size_t reverseZones = (kNames + 255) / 256;
    EXPECT_EQ(loaded.index().nameCount(), 1u + kNames + (kNames - 1) + reverseZones);
    // The address of the delegated name is the child zone's data, and said to be left out.
    const std::vector<ConfigFinding> hidden = {
        {false, "跳过记录 A \"node7\" → \"10.0.0.7\"：名称属于委派出去的 node7.example.lan.，由那里的服务器回答"}};
    EXPECT_EQ(loaded.index().findings(), hidden);
    for (int i = 0; i < kNames; i += 997) {
        SCOPED_TRACE(i);
        const std::string name = "node" + std::to_string(i) + ".example.lan";
        EXPECT_EQ(describe(ask(dnstest::buildQuery(name, 1), false, loaded).answers),
                  std::vector<std::string>{name + ". 1 " + address(i)});
        const std::string reverse = std::to_string(i & 0xFF) + "." + std::to_string((i >> 8) & 0xFF) + "." +
                                    std::to_string(i >> 16) + ".10.in-addr.arpa";
        EXPECT_EQ(describe(ask(dnstest::buildQuery(reverse, 12), false, loaded).answers),
                  std::vector<std::string>{reverse + ". 12 " + name + "."});
    }
    EXPECT_TRUE(ask(dnstest::buildQuery("node7.example.lan", 1), false, loaded).authority.size() == 1);
}
