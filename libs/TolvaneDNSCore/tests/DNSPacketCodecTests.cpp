/*
 * Builds DNS messages byte by byte and checks how DNSPacketCodec parses them, then how it converts
 * names, addresses and header flags. Messages begin with the 12-byte block from header(), so the
 * first question's name starts at offset 12, and the pointer targets and start positions below are
 * counted from there. concat() joins that block to a name and the type and class bytes, and
 * decode() passes the result to the parser. The tests share only constants, so they can run in any
 * order.
 */
#include "DNSPacketCodec.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace dns;
using dnstest::Bytes;

namespace {

std::optional<DNSQuery> decode(const Bytes& bytes) {
    return DNSPacketCodec::decodeQuestions(bytes);
}

// The count's high byte is fixed at zero, so qdCount must stay below 256: 256 would be written as
// 0. Flag bytes 0x01 0x00 set RD alone.
Bytes header(std::uint16_t qdCount) {
    return {0xAB, 0xCD, 0x01, 0x00, 0x00, static_cast<std::uint8_t>(qdCount), 0, 0, 0, 0, 0, 0};
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Type 1 (A), then class 1 (IN), two bytes each with the high byte first.
const Bytes kTypeA = {0, 1, 0, 1};

} // namespace

TEST(DNSPacketCodec, HeaderAndQuestions) {
    EXPECT_FALSE(decode(Bytes(11, 0)));
    // A count of zero decodes to an empty list instead of failing, so a caller that needs a
    // question must check for one.
    const auto empty = decode(header(0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->header.id, 0xABCD);
    EXPECT_TRUE(empty->header.recursionDesired());
    EXPECT_TRUE(empty->questions.empty());

    const auto upper = decode(concat({header(1), dnstest::wire("WWW.Example.LAN"), kTypeA}));
    ASSERT_TRUE(upper);
    ASSERT_EQ(upper->questions.size(), 1u);
    EXPECT_EQ(upper->questions[0], (DNSQuestion{"www.example.lan.", 1, 1}));

    EXPECT_FALSE(decode(concat({header(2), dnstest::wire("www.example.lan"), kTypeA}))) << "second question missing";
    EXPECT_FALSE(decode(concat({header(1), dnstest::wire("www.example.lan"), Bytes{0, 1, 0}})));
}

TEST(DNSPacketCodec, CompressionPointersGoStrictlyBackwards) {
    // Header, question 1 "a.example" at 12, question 2 is a pointer to offset 14 ("example").
    const Bytes backwards = concat({header(2), dnstest::wire("a.example"), kTypeA, Bytes{0xC0, 14}, kTypeA});
    // The first name fills offsets 12 to 22 and its type and class 23 to 26, so the pointer sits
    // at 27 and its target, 14, lies before it.
    const auto query = decode(backwards);
    ASSERT_TRUE(query);
    ASSERT_EQ(query->questions.size(), 2u);
    EXPECT_EQ(query->questions[1].name, "example.");

    // The forward pointer leads to a well-formed name at 18, so its direction is the only reason
    // to refuse it. In the loop, the pointer at 14 aims at 12: that is below its own offset, so
    // comparing those two alone would let it through.
    const std::pair<const char*, Bytes> malformed[] = {
        {"pointer to itself", concat({header(1), Bytes{0xC0, 12}, kTypeA})},
        {"forward pointer", concat({header(1), Bytes{0xC0, 18}, kTypeA, dnstest::wire("x")})},
        {"loop through a label", concat({header(1), Bytes{1, 'a', 0xC0, 12}, kTypeA})},
        {"pointer cut short", concat({header(1), Bytes{0xC0}})},
        {"label type 0x40", concat({header(1), Bytes{0x41, 'a', 0}, kTypeA})},
        {"label type 0x80", concat({header(1), Bytes{0x81, 'a', 0}, kTypeA})},
        {"label past the end", concat({header(1), Bytes{5, 'a', 'b'}})},
    };
    for (const auto& [label, bytes] : malformed)
        EXPECT_FALSE(decode(bytes)) << label;
}

TEST(DNSPacketCodec, NameLimits) {
    const std::string label63(63, 'x');
    const std::string label64(64, 'x');
    EXPECT_TRUE(decode(concat({header(1), dnstest::wire(label63 + ".lan"), kTypeA})));
    // 63 is the largest length that leaves a length byte's top two bits clear; 64 is 0x40, which
    // marks another label type.
    EXPECT_FALSE(decode(concat({header(1), dnstest::wire(label64 + ".lan"), kTypeA})));

    // 255 bytes on the wire is the largest name: 3 labels of 63 and one of 61, plus lengths and root.
    const std::string longest = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'y');
    // 3 × 64 + 62 + 1 = 255. The added "z" below makes 256 while its label has just 62 bytes, so
    // only the limit on the whole name can refuse it.
    ASSERT_EQ(dnstest::wire(longest).size(), 255u);
    EXPECT_TRUE(decode(concat({header(1), dnstest::wire(longest), kTypeA})));
    EXPECT_FALSE(decode(concat({header(1), dnstest::wire(longest + "z"), kTypeA})));
    EXPECT_TRUE(DNSPacketCodec::wireName(longest));
    EXPECT_FALSE(DNSPacketCodec::wireName(longest + "z"));
    EXPECT_FALSE(DNSPacketCodec::wireName(label64 + ".lan"));
}

TEST(DNSPacketCodec, FoldsAsciiOnlyAndKeepsTheSentForm) {
    const Bytes message = concat({header(1), Bytes{4, 'N', 0xC3, 0x84, 'S', 0}, kTypeA});
    WireName name;
    std::size_t position = 12;
    ASSERT_TRUE(DNSPacketCodec::readName(message.data(), message.size(), position, name));
    // The name takes six bytes from 12, root included, so reading leaves the position at 18, where
    // the type starts.
    EXPECT_EQ(position, 18u);
    // The explicit length keeps the closing zero byte, at which a plain C string would end.
    EXPECT_EQ(name.key(), std::string_view("\x04n\xC3\x84s\x00", 6));
    EXPECT_EQ(std::string(name.wire.begin(), name.wire.begin() + 6), std::string("\x04N\xC3\x84S\x00", 6));
}

TEST(DNSPacketCodec, FoldsEveryByteAsTheParserDoes) {
    // Every byte value, at every place in an eight-byte word and in the tail after the last whole word.
    Bytes bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<std::uint8_t>(b + round));
    // 768 bytes are whole words, 765 leave a tail of five, and 7 and 1 never fill a word.
    for (const std::size_t size : {bytes.size(), bytes.size() - 3, std::size_t{7}, std::size_t{1}}) {
        Bytes folded(size);
        DNSPacketCodec::foldCopy(folded.data(), bytes.data(), size);
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint8_t c = bytes[i];
            ASSERT_EQ(folded[i], c >= 'A' && c <= 'Z' ? c + 32 : c) << "byte " << int(c) << " of " << size;
        }
    }
}

// The question's fast reading takes exactly the names the parser reads with no pointer, at the same size.
TEST(DNSPacketCodec, PlainNamesReadAsTheParserReadsThem) {
    const std::string label63(63, 'x');
    const std::string longest = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'y');
    const Bytes names[] = {
        Bytes{0},
        dnstest::wire("www.Example.LAN"),
        dnstest::wire(label63 + ".lan"),
        dnstest::wire(longest),
        dnstest::wire(longest + "z"),
        dnstest::wire(std::string(64, 'x') + ".lan"),
        Bytes{0xC0, 12},
        Bytes{0x41, 'a', 0},
        Bytes{0x81, 'a', 0},
        Bytes{5, 'a', 'b'},
        Bytes{3, 'w', 'w', 'w'},
    };
    for (const Bytes& name : names) {
        const Bytes message = concat({header(1), name});
        SCOPED_TRACE(testing::PrintToString(name));
        WireName read;
        std::size_t position = 12;
        const bool parsed = DNSPacketCodec::readName(message.data(), message.size(), position, read);
        // Zero can stand for "not plain" because even the root name takes one byte. Keep names
        // with a valid pointer out of the table: readName accepts those, so the two results would
        // differ.
        EXPECT_EQ(DNSPacketCodec::plainNameSize(message.data(), message.size(), 12), parsed ? read.size : 0);
    }
}

TEST(DNSPacketCodec, NameDataAndAddresses) {
    EXPECT_EQ(DNSPacketCodec::encodeNameData("."), Bytes{0});
    EXPECT_EQ(DNSPacketCodec::encodeNameData(""), Bytes{0});
    EXPECT_EQ(DNSPacketCodec::encodeNameData("A..b."), (Bytes{1, 'a', 1, 'b', 0}));
    // The literal is split because a hex escape takes in every hex digit after it: "\x01a" would
    // be one byte, not a length and a letter.
    EXPECT_EQ(DNSPacketCodec::nameText(std::string("\x01"
                                                   "a\x02"
                                                   "bc\x00",
                                                   6)),
              "a.bc.");

    EXPECT_EQ(DNSPacketCodec::ipv4Data("10.0.0.7"), (std::array<std::uint8_t, 4>{10, 0, 0, 7}));
    EXPECT_FALSE(DNSPacketCodec::ipv4Data("10.0.0.7 "));
    EXPECT_FALSE(DNSPacketCodec::ipv4Data("10.0.0"));
    EXPECT_FALSE(DNSPacketCodec::ipv4Data("10.0.0.256"));
    const auto v6 = DNSPacketCodec::ipv6Data("2001:db8::1");
    ASSERT_TRUE(v6);
    EXPECT_EQ((*v6)[0], 0x20);
    EXPECT_EQ((*v6)[15], 1);
    EXPECT_TRUE(DNSPacketCodec::ipv6Data("::ffff:10.0.0.1"));
    EXPECT_FALSE(DNSPacketCodec::ipv6Data("[::1]"));
    EXPECT_FALSE(DNSPacketCodec::ipv6Data("fe80::1%eth0"));

    EXPECT_EQ(DNSPacketCodec::reverseIPv4Arpa("192.168.1.10"), "10.1.168.192.in-addr.arpa.");
    // The empty part is dropped before the parts are counted, which leaves four.
    EXPECT_EQ(DNSPacketCodec::reverseIPv4Arpa("1..2.3.4"), "4.3.2.1.in-addr.arpa.");
    EXPECT_FALSE(DNSPacketCodec::reverseIPv4Arpa("1.2.3"));
}

TEST(DNSPacketCodec, HeaderFlagAccessors) {
    DNSHeader header;
    header.setResponse(true);
    header.setAuthoritativeAnswer(true);
    header.setResponseCode(3);
    // 0x8000 (QR) + 0x0400 (AA) + 3.
    EXPECT_EQ(header.flags, 0x8403);
    header.setRecursionAvailable(true);
    header.setAuthoritativeAnswer(false);
    header.setResponseCode(0x12);
    // The code is cut to four bits, 0x12 to 2, and replaces the earlier 3; merely OR-ing it in
    // would leave 3. With QR and RA (0x0080) that makes 0x8082.
    EXPECT_EQ(header.flags, 0x8082);
    EXPECT_EQ(header.responseCode(), 2);
    EXPECT_FALSE(header.recursionDesired());
    EXPECT_EQ(dnsOpcodeFromRawValue(0), DNSOpcode::query);
    EXPECT_FALSE(dnsOpcodeFromRawValue(1));
}
