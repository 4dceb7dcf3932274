/*
 * Parses DNS messages, trims oversized replies in place and converts names and addresses between
 * text and wire bytes. The message walkers start behind the 12-byte header and step with readName,
 * which moves the caller's position past each name; the walker then checks that the fixed fields
 * fit and moves past them itself. udpLimit reads a client's query through readEdns and yields a
 * limit of the kind fitReply takes. No state is kept between calls, and malformed input comes back
 * as false, none, zero or a flag.
 */
#include "DNSPacketCodec.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>

namespace dns {

std::optional<DNSOpcode> dnsOpcodeFromRawValue(std::uint8_t raw) {
    if (raw == 0)
        return DNSOpcode::query;
    return std::nullopt;
}

namespace DNSPacketCodec {

// Folds eight bytes at a time through foldWord and the last zero to seven singly: 20 bytes take
// two words and four single steps.
void foldCopy(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        // memcpy allows any alignment, and as foldWord treats each byte on its own, the machine's
        // byte order does not matter.
        std::memcpy(&word, from + i, 8);
        word = foldWord(word);
        std::memcpy(to + i, &word, 8);
    }
    for (; i < size; ++i) {
        const std::uint8_t c = from[i];
        to[i] = (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + 32) : c;
    }
}

// Hops from length byte to length byte without looking at the labels. For 3 "www" 0 at position 12
// it stops at 16 and returns 16 + 1 - 12 = 5.
std::size_t plainNameSize(const std::uint8_t* message, std::size_t size, std::size_t position) {
    std::size_t at = position;
    while (at < size && message[at] != 0) {
        if (message[at] > 63)
            return 0;
        at += 1 + message[at];
    }
    const std::size_t length = at + 1 - position;
    // The last label may claim more bytes than there are and carry `at` past size, so the end is
    // tested again here.
    return at < size && length <= 255 ? length : 0;
}

// cursor follows the labels while position moves once: past the root byte, or past the first
// pointer if there is one. On success position is at most size, so callers can subtract it from
// size without wrapping. After false, position and name may be half updated and must not be used.
bool readName(const std::uint8_t* message, std::size_t size, std::size_t& position, WireName& name) {
    std::size_t cursor = position;
    // Pointers must go below every byte of this name read so far, which also rules out loops.
    std::size_t lowest = position;
    bool jumped = false;
    name.size = 0;
    for (;;) {
        if (cursor >= size)
            return false;
        const std::uint8_t length = message[cursor];
        if (length == 0) {
            name.wire[name.size] = 0;
            name.folded[name.size] = 0;
            ++name.size;
            if (!jumped)
                position = cursor + 1;
            return true;
        }
        switch (length & 0xC0) {
        case 0xC0: {
            if (cursor + 1 >= size)
                return false;
            // The low 14 bits are the offset: C0 0C gives 0 << 8 | 12 = 12, the first byte after
            // the header.
            const std::size_t target = static_cast<std::size_t>(length & 0x3F) << 8 | message[cursor + 1];
            // Nothing a name may point at lies in the header.
            if (target >= lowest || target < 12)
                return false;
            if (!jumped)
                position = cursor + 2;
            jumped = true;
            cursor = target;
            lowest = target;
            break;
        }
        case 0x00: {
            // Room for this label and the final zero byte within 255.
            if (cursor + 1 + length > size || name.size + 1 + length + 1 > 255)
                return false;
            name.wire[name.size] = length;
            // A length is at most 63, below 'A', so folding could not change it.
            name.folded[name.size] = length;
            const std::uint8_t* label = message + cursor + 1;
            std::memcpy(name.wire.data() + name.size + 1, label, length);
            foldCopy(name.folded.data() + name.size + 1, label, length);
            name.size += 1 + length;
            cursor += 1 + length;
            break;
        }
        default:
            return false; // 0x40 and 0x80 label types are reserved
        }
    }
}

// Stops at the root byte; a name without labels leaves the text empty, which becomes ".".
std::string nameText(std::string_view wire) {
    std::string text;
    std::size_t at = 0;
    while (at < wire.size() && wire[at] != 0) {
        const auto length = static_cast<std::uint8_t>(wire[at]);
        text.append(wire.substr(at + 1, length));
        text += '.';
        at += 1 + length;
    }
    return text.empty() ? "." : text;
}

// One bad question discards the whole result. A count of zero is valid and gives an empty list;
// bytes after the questions are not looked at.
std::optional<DNSQuery> decodeQuestions(std::span<const std::uint8_t> data) {
    if (data.size() < 12)
        return std::nullopt;
    const std::uint8_t* p = data.data();
    DNSQuery query;
    query.header =
        DNSHeader{readU16(p), readU16(p + 2), readU16(p + 4), readU16(p + 6), readU16(p + 8), readU16(p + 10)};
    std::size_t position = 12;
    WireName name;
    for (std::uint16_t i = 0; i < query.header.qdCount; ++i) {
        if (!readName(p, data.size(), position, name) || data.size() - position < 4)
            return std::nullopt;
        query.questions.push_back(DNSQuestion{nameText(name.key()), readU16(p + position), readU16(p + position + 2)});
        position += 4;
    }
    return query;
}

// The header counts are read unchecked, so the message must hold at least 12 bytes. present is set
// before the options are checked and can be true together with malformed; test both, as udpLimit
// does.
void readEdns(const std::uint8_t* message, std::size_t size, std::size_t position, EdnsInfo& edns) {
    edns = EdnsInfo{};
    const std::size_t before = std::size_t{readU16(message + 6)} + readU16(message + 8);
    const std::size_t total = before + readU16(message + 10);
    WireName name;
    for (std::size_t i = 0; i < total; ++i) {
        // Ten fixed bytes follow the owner name: type 2, class 2, TTL 4, data length 2. OPT reuses
        // class and TTL for its own fields.
        if (!readName(message, size, position, name) || size - position < 10) {
            edns.malformed = true;
            return;
        }
        const std::size_t length = readU16(message + position + 8);
        const bool opt = readU16(message + position) == DNSWireType::opt;
        if (opt) {
            if (i < before || edns.present || name.size != 1) {
                edns.malformed = true;
                return;
            }
            edns.present = true;
            edns.payload = readU16(message + position + 2);
            edns.version = message[position + 5];
            edns.dnssecOK = message[position + 6] & 0x80;
        }
        if (size - position - 10 < length) {
            edns.malformed = true;
            return;
        }
        if (opt) {
            // Options, each a code, a length and that many bytes, fill the data exactly (RFC 6891 6.1.2).
            std::size_t at = 0;
            // Too long an option pushes `at` beyond length, and one to three spare bytes leave it
            // short. With 12 bytes of data, an option of length 8 ends at 4 + 8 = 12 and passes;
            // length 9 ends at 13 and fails.
            while (at + 4 <= length)
                at += 4 + readU16(message + position + 10 + at + 2);
            if (at != length) {
                edns.malformed = true;
                return;
            }
        }
        position += 10 + length;
    }
}

// Walks the whole message before changing it, so a none result leaves the bytes untouched. A reply
// already within limit comes back as it was, without TC being set.
std::optional<std::size_t> fitReply(std::uint8_t* message, std::size_t size, std::size_t limit) {
    if (size < 12)
        return std::nullopt;
    std::size_t position = 12;
    WireName name;
    for (std::uint16_t i = readU16(message + 4); i > 0; --i) {
        if (!readName(message, size, position, name) || size - position < 4)
            return std::nullopt;
        position += 4;
    }
    const std::size_t questionsEnd = position;
    const std::uint16_t counts[3] = {readU16(message + 6), readU16(message + 8), readU16(message + 10)};
    // Each record's end, in message order; the OPT record's place is remembered apart.
    std::vector<std::pair<int, std::size_t>> ends;
    std::size_t optStart = 0;
    std::size_t optEnd = 0;
    for (int section = 0; section < 3; ++section) {
        for (std::uint16_t i = 0; i < counts[section]; ++i) {
            const std::size_t start = position;
            if (!readName(message, size, position, name) || size - position < 10)
                return std::nullopt;
            const std::uint16_t type = readU16(message + position);
            const std::size_t length = readU16(message + position + 8);
            if (size - position - 10 < length)
                return std::nullopt;
            position += 10 + length;
            // optEnd is 0 until an OPT record is found, so a second one counts as an ordinary
            // record.
            if (section == 2 && type == DNSWireType::opt && optEnd == 0) {
                optStart = start;
                optEnd = position;
            } else {
                ends.emplace_back(section, position);
            }
        }
    }
    if (position != size)
        return std::nullopt;
    if (size <= limit)
        return size;

    // Whole records while they fit beside the OPT record; every record kept lies before the first one dropped,
    // so the compression pointers of those kept stay valid.
    const std::size_t optSize = optEnd - optStart;
    std::uint16_t kept[3] = {0, 0, 0};
    std::size_t end = questionsEnd;
    for (const auto& [section, recordEnd] : ends) {
        // Room for OPT is held back from the start: with limit 512 and an 11-byte OPT, records may
        // end at 501 at the latest. The kept bytes are one unbroken run, so a record stored behind
        // OPT would bring OPT's old bytes into it uncounted.
        if (recordEnd + optSize > limit || (optEnd > 0 && recordEnd > optStart))
            break;
        end = recordEnd;
        ++kept[section];
    }
    if (optEnd > 0 && end + optSize <= limit) {
        // The gap below optStart may be smaller than the record, so the ranges can overlap and
        // memcpy would not do.
        std::memmove(message + end, message + optStart, optSize);
        end += optSize;
        ++kept[2];
    }
    // Records and OPT are kept just when they fit, so here the questions alone exceed limit and
    // kept is all zero, matching the bare header.
    if (end > limit) {
        // Not even the question fits: the header alone says so.
        writeU16(message + 4, 0);
        end = 12;
    }
    writeU16(message + 6, kept[0]);
    writeU16(message + 8, kept[1]);
    writeU16(message + 10, kept[2]);
    message[2] |= 0x02;
    return end;
}

// Falls back to 512 when the query does not hold exactly one readable question. An advertised 4096
// gives 1232, and 100 gives 512.
std::size_t udpLimit(const std::uint8_t* query, std::size_t size) {
    std::size_t position = 12;
    WireName name;
    if (size < 12 || readU16(query + 4) != 1 || !readName(query, size, position, name) || size - position < 4)
        return 512;
    EdnsInfo edns;
    readEdns(query, size, position + 4, edns);
    return edns.present && !edns.malformed ? std::clamp<std::size_t>(edns.payload, 512, kMaxUdpPayload) : 512;
}

std::optional<std::string> wireName(std::string_view text) {
    std::string wire;
    std::size_t start = 0;
    // With <=, the piece after the last dot is seen even when empty: "A.b." becomes 1 a 1 b 0.
    while (start <= text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::size_t length = end - start;
        if (length > 63)
            return std::nullopt;
        if (length > 0) {
            wire += static_cast<char>(length);
            for (std::size_t i = start; i < end; ++i) {
                const char c = text[i];
                wire += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
            }
        }
        start = end + 1;
    }
    wire += '\0';
    if (wire.size() > 255)
        return std::nullopt;
    return wire;
}

// The root gives one zero byte, so an empty result cannot be mistaken for it.
std::vector<std::uint8_t> encodeNameData(std::string_view name) {
    const auto wire = wireName(name);
    if (!wire)
        return {};
    return {wire->begin(), wire->end()};
}

// The text is handed on as a C string, so a NUL in it would end the address early.
std::optional<std::array<std::uint8_t, 4>> ipv4Data(std::string_view text) {
    // The longest dotted quad has 15 characters, leaving the zeroed buffer's last byte as
    // terminator.
    if (text.size() > 15 || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    char buffer[16] = {};
    text.copy(buffer, text.size());
    std::array<std::uint8_t, 4> bytes;
    if (::inet_pton(AF_INET, buffer, bytes.data()) != 1)
        return std::nullopt;
    return bytes;
}

std::optional<std::array<std::uint8_t, 16>> ipv6Data(std::string_view text) {
    if (text.size() > 45 || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    char buffer[46] = {};
    text.copy(buffer, text.size());
    std::array<std::uint8_t, 16> bytes;
    // inet_pton writes network order, so the bytes can serve as record data unchanged.
    if (::inet_pton(AF_INET6, buffer, bytes.data()) != 1)
        return std::nullopt;
    return bytes;
}

std::optional<std::string> reverseIPv4Arpa(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string_view::npos)
            end = text.size();
        // Empty pieces are skipped before the count, so "1.2.3.4." still has four.
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() != 4)
        return std::nullopt;
    std::string name;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        name.append(*it);
        name += '.';
    }
    return name + "in-addr.arpa.";
}

// High byte first, as the wire wants: 300 becomes 01 2C.
void appendU16(std::string& buffer, std::uint16_t value) {
    buffer += static_cast<char>(value >> 8);
    buffer += static_cast<char>(value & 0xFF);
}

// High half first, so 3600 becomes 00 00 0E 10.
void appendU32(std::string& buffer, std::uint32_t value) {
    appendU16(buffer, static_cast<std::uint16_t>(value >> 16));
    appendU16(buffer, static_cast<std::uint16_t>(value & 0xFFFF));
}

} // namespace DNSPacketCodec

} // namespace dns
