// Fuzz target: one datagram through decoding, answering and encoding, on a zone that uses every record kind.
#include "DNSPacketCodec.h"
#include "DNSResolver.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

const dns::DNSResolver& resolver() {
    static const dns::DNSResolver instance([] {
        using dns::DNSRecordType;
        dns::DNSServiceConfig config;
        config.listenAddress = "127.0.0.1";
        config.listenPort = 5300;
        config.domain = "Fuzz.Example";
        config.ttl = 60;
        config.forwarders = {"127.0.0.9"};
        const auto add = [&](DNSRecordType type, const char* name, const char* value) {
            config.records.push_back({dns::Uuid::random(), type, name, value, ""});
        };
        add(DNSRecordType::a, "@", "10.0.0.1");
        add(DNSRecordType::a, "www", "10.0.0.2");
        add(DNSRecordType::a, "www", "not-an-address");
        add(DNSRecordType::aaaa, "www", "2001:db8::2");
        add(DNSRecordType::cname, "alias", "www");
        add(DNSRecordType::cname, "loop1", "loop2");
        add(DNSRecordType::cname, "loop2", "loop1");
        add(DNSRecordType::cname, "gone", "missing");
        add(DNSRecordType::ptr, "10.0.0.9", "printer");
        add(DNSRecordType::ns, "sub.deep", "ns.elsewhere.");
        add(DNSRecordType::a, "outside.test.", "192.0.2.1");
        for (int i = 0; i < 60; ++i)
            add(DNSRecordType::a, "many", ("10.1.0." + std::to_string(i)).c_str());
        return config;
    }());
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return 0;
    const dns::DNSResolver& r = resolver();
    std::vector<std::uint8_t> out(dns::DNSResolver::kReplyBufferSize);
    for (const bool mayForward : {false, true}) {
        const dns::DNSReply reply = r.respond({data, size}, mayForward, out);
        if (reply.kind == dns::DNSReplyKind::reply) {
            // Every reply must itself read back as a well-formed message with the echoed questions.
            if (reply.size > out.size() || !dns::DNSPacketCodec::decodeQuestions({out.data(), reply.size}))
                std::abort();
        } else if (reply.kind == dns::DNSReplyKind::forward) {
            if (!mayForward || r.respondWithCode({data, size}, 2, true, out) == 0)
                std::abort();
        }
    }
    if (const auto query = dns::DNSPacketCodec::decodeQuestions({data, size}))
        r.answer(query->questions);
    return 0;
}
