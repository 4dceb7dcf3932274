// The DNS wire format: header and question reading, name forms and record data conversions.
#pragma once

#include "DNSRecordTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dns {

enum class DNSOpcode : std::uint8_t { query = 0 };
std::optional<DNSOpcode> dnsOpcodeFromRawValue(std::uint8_t raw);

struct DNSHeader {
    std::uint16_t id = 0;
    std::uint16_t flags = 0;
    std::uint16_t qdCount = 0;
    std::uint16_t anCount = 0;
    std::uint16_t nsCount = 0;
    std::uint16_t arCount = 0;

    bool isResponse() const { return flags & 0x8000; }
    void setResponse(bool on) { setBit(0x8000, on); }
    bool authoritativeAnswer() const { return flags & 0x0400; }
    void setAuthoritativeAnswer(bool on) { setBit(0x0400, on); }
    bool recursionDesired() const { return flags & 0x0100; }
    bool recursionAvailable() const { return flags & 0x0080; }
    void setRecursionAvailable(bool on) { setBit(0x0080, on); }
    std::uint8_t responseCode() const { return flags & 0x000F; }
    void setResponseCode(std::uint8_t code) { flags = static_cast<std::uint16_t>((flags & ~0x000F) | (code & 0x0F)); }

    bool operator==(const DNSHeader&) const = default;

private:
    void setBit(std::uint16_t bit, bool on) { flags = static_cast<std::uint16_t>(on ? flags | bit : flags & ~bit); }
};

struct DNSQuestion {
    std::string name; // lower case, dot-terminated; the root is "."
    std::uint16_t type = 0;
    std::uint16_t dnsClass = 0;

    bool operator==(const DNSQuestion&) const = default;
};

struct DNSResourceRecord {
    std::string name;
    std::uint16_t type = 0;
    std::uint16_t dnsClass = 0;
    std::uint32_t ttl = 0;
    std::vector<std::uint8_t> rdata;

    bool operator==(const DNSResourceRecord&) const = default;
};

struct DNSQuery {
    DNSHeader header;
    std::vector<DNSQuestion> questions;
};

// Wire numbers of the types a message may carry; the configured types' come from their table.
namespace DNSWireType {
inline constexpr std::uint16_t a = wireType(DNSRecordType::a);
inline constexpr std::uint16_t ns = wireType(DNSRecordType::ns);
inline constexpr std::uint16_t cname = wireType(DNSRecordType::cname);
inline constexpr std::uint16_t soa = 6;
inline constexpr std::uint16_t ptr = wireType(DNSRecordType::ptr);
inline constexpr std::uint16_t aaaa = wireType(DNSRecordType::aaaa);
inline constexpr std::uint16_t ds = 43;
inline constexpr std::uint16_t opt = 41;
inline constexpr std::uint16_t ixfr = 251;
inline constexpr std::uint16_t axfr = 252;
inline constexpr std::uint16_t any = 255;
} // namespace DNSWireType

namespace DNSRcode {
inline constexpr std::uint8_t noError = 0;
inline constexpr std::uint8_t formErr = 1;
inline constexpr std::uint8_t servFail = 2;
inline constexpr std::uint8_t nxDomain = 3;
inline constexpr std::uint8_t notImp = 4;
inline constexpr std::uint8_t refused = 5;
inline constexpr std::uint8_t notAuth = 9;
} // namespace DNSRcode

// A name read off the wire, kept uncompressed both as sent and folded to lower case.
struct WireName {
    std::array<std::uint8_t, 255> wire;
    std::array<std::uint8_t, 255> folded;
    std::size_t size = 0; // bytes, including the root's zero byte

    std::string_view key() const { return {reinterpret_cast<const char*>(folded.data()), size}; }
};

// The OPT record of a message, read from the sections after its questions.
struct EdnsInfo {
    // A record cut short, an OPT record outside the additional section, two of them, one not owned by the root
    // (RFC 6891 6.1.1), or an option running past its data: the message earns FORMERR.
    bool malformed = false;
    bool present = false;
    std::uint16_t payload = 512;
    std::uint8_t version = 0;
    bool dnssecOK = false;
};

namespace DNSPacketCodec {

// Header and questions of a message; none for anything short or malformed.
std::optional<DNSQuery> decodeQuestions(std::span<const std::uint8_t> data);

// The one name parser: labels of at most 63 bytes, names of at most 255, no reserved label types,
// pointers only to earlier bytes past the header (so the first question holds none). Advances position past the name as
// stored at it.
bool readName(const std::uint8_t* message, std::size_t size, std::size_t& position, WireName& name);

// Copies `size` bytes with A-Z made a-z.
void foldCopy(std::uint8_t* to, const std::uint8_t* from, std::size_t size);
// The size of the name at position, its zero byte included, when it is labels alone as a question's first name is:
// readName reads it the same. 0 for any other, which readName then judges.
std::size_t plainNameSize(const std::uint8_t* message, std::size_t size, std::size_t position);

// Reads every record the header counts after the questions, which end at position; bytes after the last are
// ignored. Fills `edns` in place: made in memory field by field and handed back in a register, a result costs a
// stalled read on every query.
void readEdns(const std::uint8_t* message, std::size_t size, std::size_t position, EdnsInfo& edns);

// A relayed reply made to fit a client that takes at most limit bytes: whole records while they fit, the OPT record
// kept, TC set. None when the reply is not one whole message, every count matched by its records and nothing after.
std::optional<std::size_t> fitReply(std::uint8_t* message, std::size_t size, std::size_t limit);
// Largest UDP reply sent, whether built here or relayed; a client's bigger EDNS size is capped to it (the size
// that avoids IP fragmentation on common paths).
inline constexpr std::size_t kMaxUdpPayload = 1232;
// The most a client takes over UDP: its EDNS size, never below 512 nor above kMaxUdpPayload.
std::size_t udpLimit(const std::uint8_t* query, std::size_t size);

// Text to wire form, folded to lower case; empty pieces are dropped and "" or "." is the root.
// None when a label or the name is too long for the wire.
std::optional<std::string> wireName(std::string_view text);
// Wire form to dotted text ending in ".".
std::string nameText(std::string_view wire);

// Record data of CNAME, NS and PTR answers; empty when the name cannot be written.
std::vector<std::uint8_t> encodeNameData(std::string_view name);
std::optional<std::array<std::uint8_t, 4>> ipv4Data(std::string_view text);
std::optional<std::array<std::uint8_t, 16>> ipv6Data(std::string_view text);
// "a.b.c.d" to "d.c.b.a.in-addr.arpa."; pieces are taken as they are.
std::optional<std::string> reverseIPv4Arpa(std::string_view text);

// Eight bytes with A-Z made a-z: a byte's top bit marks it when its low seven bits are at least 'A' and at most 'Z'
// and it is below 0x80 itself.
inline std::uint64_t foldWord(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t low = word & (0x7F * ones);
    const std::uint64_t upper = (low + (0x80 - 'A') * ones) & ~(low + (0x7F - 'Z') * ones) & ~word & (0x80 * ones);
    return word | upper >> 2;
}

inline std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline void writeU16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value);
}
void appendU16(std::string& buffer, std::uint16_t value);
void appendU32(std::string& buffer, std::uint32_t value);

} // namespace DNSPacketCodec

} // namespace dns
