#include "DNSConfigIO.h"

#include "LargePages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <variant>

namespace dns::DNSConfigIO {

using Json = nlohmann::json;

std::string encode(const DNSServiceConfig& config) {
    Json records = Json::array();
    for (const DNSRecord& record : config.records) {
        records.push_back(Json{{"id", record.id.toString()},
                               {"type", std::string(rawValue(record.type))},
                               {"name", record.name},
                               {"value", record.value},
                               {"note", record.note}});
    }
    // nlohmann's default object keeps its members sorted by key.
    const Json root{{"listenAddress", config.listenAddress},
                    {"listenPort", config.listenPort},
                    {"domain", config.domain},
                    {"ttl", config.ttl},
                    {"forwarders", config.forwarders},
                    {"records", std::move(records)}};
    return root.dump(2) + "\n";
}

namespace {

// A member as read: what kind of JSON value it held, and the value when it is one a field can take.
struct Member {
    enum class Kind : std::uint8_t { missing, null, string, unsignedNumber, signedNumber, floatNumber, other };
    Kind kind = Kind::missing;
    std::string_view text; // the reader's own copy, which the member's next value reuses
    std::uint64_t number = 0;
    std::int64_t signedValue = 0;
};

Member memberOf(Member::Kind kind) {
    Member member;
    member.kind = kind;
    return member;
}

// The reason a member cannot be read, or none.
std::optional<std::string> stringFault(const Member& member) {
    if (member.kind == Member::Kind::missing || member.kind == Member::Kind::null)
        return "is missing";
    if (member.kind != Member::Kind::string)
        return "is not a string";
    return std::nullopt;
}

std::variant<std::uint64_t, std::string> unsignedValue(const Member& member, std::uint64_t maximum) {
    switch (member.kind) {
    case Member::Kind::missing:
    case Member::Kind::null:
        return std::string("is missing");
    // Written as digits only: 53.0 or 1e3 is a number that another reader may take differently.
    case Member::Kind::floatNumber:
        return std::string("is not an integer");
    case Member::Kind::unsignedNumber:
        if (member.number <= maximum)
            return member.number;
        return std::string("is out of range");
    case Member::Kind::signedNumber:
        if (member.signedValue == 0)
            return std::uint64_t(0); // written "-0"
        return std::string("is out of range");
    default:
        return std::string("is not a number");
    }
}

constexpr std::string_view kTopKeys[] = {"listenAddress", "listenPort", "domain", "ttl", "forwarders", "records"};
enum TopKey { listenAddress, listenPort, domain, ttl, forwarders, records, topKeyCount };
constexpr std::string_view kRecordKeys[] = {"id", "type", "name", "value", "note"};
enum RecordKey { id, type, name, value, note, recordKeyCount };

template <std::size_t N> int keyIndex(const std::string_view (&keys)[N], std::string_view key) {
    for (std::size_t i = 0; i < N; ++i) {
        if (keys[i] == key)
            return static_cast<int>(i);
    }
    return -1;
}

// Reads the file in one pass straight into the configuration: no document is built, each key costs one lookup in
// its own object, and each record is checked as soon as it closes, so loading stays linear in the file's size.
// The faults are those of reading member by member in declaration order; a member of the configuration or of a
// record given twice is one too, since it would leave it to the reader which value counts. What no field takes is
// not looked into.
class ConfigReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    // A record object takes at least this many bytes of the file (its id alone takes 43), so room for the file's
    // size divided by it never has to grow; the pages no record reaches are never touched.
    static constexpr std::size_t kLeastRecordBytes = 80;
    explicit ConfigReader(std::size_t fileSize) {
        m_records.reserve(fileSize / kLeastRecordBytes);
        adviseLargePages(m_records.data(), m_records.capacity() * sizeof(DNSRecord));
    }

    DNSServiceConfig finish() {
        if (!m_topIsObject)
            fail("top level is not an object");
        DNSServiceConfig config;
        const auto text = [&](TopKey key) {
            if (const auto fault = stringFault(m_top[key]))
                fail(std::string(kTopKeys[key]) + " " + *fault);
            return std::string(m_top[key].text);
        };
        const auto number = [&](TopKey key, std::uint64_t maximum) {
            const auto read = unsignedValue(m_top[key], maximum);
            if (const auto* fault = std::get_if<std::string>(&read))
                fail(std::string(kTopKeys[key]) + " " + *fault);
            return std::get<std::uint64_t>(read);
        };
        config.listenAddress = text(listenAddress);
        config.listenPort = static_cast<std::uint16_t>(number(listenPort, 0xFFFF));
        config.domain = text(domain);
        config.ttl = static_cast<std::uint32_t>(number(ttl, 0xFFFFFFFF));
        const auto containerFault = [&](TopKey key) -> std::optional<std::string> {
            if (m_top[key].kind == Member::Kind::missing || m_top[key].kind == Member::Kind::null)
                return std::string(kTopKeys[key]) + " is missing";
            if (!m_isArray[key])
                return std::string(kTopKeys[key]) + " is not an array";
            return std::nullopt;
        };
        if (const auto fault = containerFault(forwarders))
            fail(*fault);
        if (m_forwarderFault)
            fail(*m_forwarderFault);
        config.forwarders = std::move(m_forwarders);
        if (const auto fault = containerFault(records))
            fail(*fault);
        if (m_recordFault)
            fail(*m_recordFault);
        config.records = std::move(m_records);
        return config;
    }

    // Set when the text stopped being read: not JSON, or a key given twice.
    std::optional<std::string> failure;

    bool null() override { return scalar(memberOf(Member::Kind::null)); }
    bool boolean(bool) override { return scalar(memberOf(Member::Kind::other)); }
    bool number_integer(number_integer_t value) override {
        Member m = memberOf(Member::Kind::signedNumber);
        m.signedValue = value;
        return scalar(std::move(m));
    }
    bool number_unsigned(number_unsigned_t value) override {
        Member m = memberOf(Member::Kind::unsignedNumber);
        m.number = value;
        return scalar(std::move(m));
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(memberOf(Member::Kind::floatNumber)); }
    bool string(string_t& value) override { return text(value); }
    // A string value: the view need not outlive the call.
    bool text(std::string_view value) {
        Member m = memberOf(Member::Kind::string);
        m.text = value;
        place(std::move(m), false, false);
        return true;
    }
    bool binary(binary_t&) override { return scalar(memberOf(Member::Kind::other)); }
    bool start_object(std::size_t) override { return open(true); }
    bool end_object() override {
        if (m_frames.back().role == Role::record)
            closeRecord();
        m_frames.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override {
        m_frames.pop_back();
        return true;
    }
    bool key(string_t& key) override { return keyText(key); }
    bool keyText(std::string_view key) {
        Frame& frame = m_frames.back();
        frame.key = -1;
        if (frame.role == Role::top)
            frame.key = keyIndex(kTopKeys, key);
        else if (frame.role == Role::record)
            frame.key = keyIndex(kRecordKeys, key);
        if (frame.key < 0)
            return true;
        if ((frame.seen >> frame.key) & 1) {
            failure = "key \"" + std::string(key) + "\" is given twice in " +
                      (frame.role == Role::top ? std::string("the configuration") : recordWhere());
            return false;
        }
        frame.seen |= 1u << frame.key;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        failure = "the file is not valid JSON (at byte " + std::to_string(position) + ")";
        return false;
    }

private:
    enum class Role : std::uint8_t { top, record, forwarders, records, skipped };
    struct Frame {
        Role role = Role::skipped;
        int key = -1;           // the known member being read in an object, or -1
        std::uint32_t seen = 0; // the known members read so far
    };

    [[noreturn]] static void fail(const std::string& problem) {
        throw std::runtime_error("DNS configuration: " + problem);
    }

    std::string recordWhere() const { return "records[" + std::to_string(m_recordCount - 1) + "]"; }

    // Where a value lands: a member of the configuration or of the open record, an element of the forwarders or
    // the records, or nowhere (inside something no field takes).
    void place(Member&& member, bool container, bool object) {
        if (m_frames.empty()) {
            m_topIsObject = object;
            return;
        }
        Frame& frame = m_frames.back();
        switch (frame.role) {
        case Role::top:
            if (frame.key >= 0) {
                m_isArray[frame.key] = container && !object;
                m_top[frame.key] = kept(std::move(member), m_topText[frame.key]);
            }
            break;
        case Role::record:
            if (frame.key >= 0)
                m_record[frame.key] = kept(std::move(member), m_recordText[frame.key]);
            break;
        case Role::forwarders:
            if (member.kind == Member::Kind::string)
                m_forwarders.emplace_back(member.text);
            else if (!m_forwarderFault)
                m_forwarderFault = "forwarders[" + std::to_string(m_forwarders.size()) + "] is not a string";
            break;
        case Role::records:
            ++m_recordCount;
            if (!object && !m_recordFault)
                m_recordFault = recordWhere() + " is not an object";
            break;
        case Role::skipped:
            break;
        }
    }

    // A member whose text is copied into the member's own storage, which a later value of it reuses.
    static Member kept(Member&& member, std::string& storage) {
        storage.assign(member.text);
        member.text = storage;
        return member;
    }

    bool scalar(Member&& member) {
        place(std::move(member), false, false);
        return true;
    }

    bool open(bool object) {
        const Role parent = m_frames.empty() ? Role::top : m_frames.back().role;
        const int key = m_frames.empty() ? -1 : m_frames.back().key;
        const bool top = m_frames.empty();
        place(memberOf(Member::Kind::other), true, object);
        Role role = Role::skipped;
        if (top && object)
            role = Role::top;
        else if (!top && parent == Role::top && !object && key == forwarders)
            role = Role::forwarders;
        else if (!top && parent == Role::top && !object && key == records)
            role = Role::records;
        else if (!top && parent == Role::records && object)
            role = Role::record;
        if (role == Role::record)
            m_record.fill(Member{});
        m_frames.emplace_back().role = role;
        return true;
    }

    void closeRecord() {
        if (m_recordFault)
            return;
        const auto text = [&](RecordKey key) -> std::optional<std::string_view> {
            if (const auto fault = stringFault(m_record[key])) {
                m_recordFault = recordWhere() + "." + std::string(kRecordKeys[key]) + " " + *fault;
                return std::nullopt;
            }
            return m_record[key].text;
        };
        DNSRecord record;
        const auto idText = text(id);
        if (!idText)
            return;
        const auto uuid = Uuid::fromString(*idText);
        if (!uuid) {
            m_recordFault = recordWhere() + ".id is not a UUID";
            return;
        }
        record.id = *uuid;
        const auto typeText = text(type);
        if (!typeText)
            return;
        const auto recordType = dnsRecordTypeFromRawValue(*typeText);
        if (!recordType) {
            m_recordFault = recordWhere() + ".type is not one of A, AAAA, CNAME, PTR, NS";
            return;
        }
        record.type = *recordType;
        auto nameText = text(name);
        if (!nameText)
            return;
        auto valueText = text(value);
        if (!valueText)
            return;
        auto noteText = text(note);
        if (!noteText)
            return;
        record.name = *nameText;
        record.value = *valueText;
        record.note = *noteText;
        m_records.push_back(std::move(record));
    }

    std::vector<Frame> m_frames;
    bool m_topIsObject = false;
    Member m_top[topKeyCount];
    std::string m_topText[topKeyCount];
    bool m_isArray[topKeyCount] = {};
    std::array<Member, recordKeyCount> m_record;
    std::string m_recordText[recordKeyCount];
    std::vector<std::string> m_forwarders;
    std::optional<std::string> m_forwarderFault;
    std::vector<DNSRecord> m_records;
    std::size_t m_recordCount = 0;
    std::optional<std::string> m_recordFault;
};

// Reads JSON by hand and hands the reader the same calls nlohmann's parser would, without its per-byte cost. It
// stops at whatever it does not read itself (a syntax error, a \u escape, a number that is not a plain integer of up
// to 18 digits, deep nesting, a member given twice): the full parser then reads the file from its start, so every
// fault is described as before. It reads a file a piece at a time, so the file is never held whole.
class QuickScanner {
public:
    // Appends more of the text at `into`, at most `room` bytes; 0 at its end.
    using Refill = std::function<std::size_t(char* into, std::size_t room)>;

    QuickScanner(std::string_view bytes, ConfigReader& reader)
        : m_at(bytes.data()), m_end(bytes.data() + bytes.size()), m_token(m_at), m_reader(reader) {}
    QuickScanner(Refill refill, ConfigReader& reader)
        : m_reader(reader), m_refill(std::move(refill)), m_buffer(std::make_unique<char[]>(kPiece)),
          m_capacity(kPiece) {
        m_at = m_end = m_token = m_buffer.get();
    }

    bool read() {
        skipSpace();
        if (!value(0))
            return false;
        skipSpace();
        return m_at == m_end;
    }

private:
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kPiece = 64 << 10;
    // Bytes a string holds as they are: printable ASCII but the quote and the backslash.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x80; ++c)
            plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        return plain;
    }();

    // At least `count` bytes readable from m_at, reading on when the text comes in pieces; the bytes from m_token
    // on are kept, and move to the buffer's start.
    bool have(std::size_t count) {
        while (static_cast<std::size_t>(m_end - m_at) < count) {
            if (!m_refill || m_ended)
                return false;
            const std::size_t kept = static_cast<std::size_t>(m_end - m_token);
            const std::size_t at = static_cast<std::size_t>(m_at - m_token);
            if (kept == m_capacity) {
                // One value larger than the buffer.
                auto larger = std::make_unique<char[]>(m_capacity * 2);
                std::memcpy(larger.get(), m_token, kept);
                m_buffer = std::move(larger);
                m_capacity *= 2;
            } else {
                std::memmove(m_buffer.get(), m_token, kept);
            }
            m_token = m_buffer.get();
            m_at = m_token + at;
            const std::size_t added = m_refill(m_buffer.get() + kept, m_capacity - kept);
            m_ended = added == 0;
            m_end = m_token + kept + added;
        }
        return true;
    }

    void skipSpace() {
        for (;;) {
            while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
                ++m_at;
            m_token = m_at;
            if (m_at != m_end || !have(1))
                return;
        }
    }
    bool take(char c) {
        skipSpace();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    bool value(int depth) {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"': {
            std::string_view text;
            return string(text) && m_reader.text(text);
        }
        case 't':
            return literal("true") && m_reader.boolean(true);
        case 'f':
            return literal("false") && m_reader.boolean(false);
        case 'n':
            return literal("null") && m_reader.null();
        default:
            return number();
        }
    }

    bool object(int depth) {
        if (depth == kMaxDepth)
            return false;
        ++m_at;
        if (!m_reader.start_object(std::size_t(-1)))
            return false;
        skipSpace();
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            return m_reader.end_object();
        }
        for (;;) {
            skipSpace();
            std::string_view key;
            if (m_at == m_end || *m_at != '"' || !string(key) || !m_reader.keyText(key) || !take(':'))
                return false;
            skipSpace();
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (m_at == m_end)
                return false;
            const char next = *m_at++;
            if (next == '}')
                return m_reader.end_object();
            if (next != ',')
                return false;
        }
    }

    bool array(int depth) {
        if (depth == kMaxDepth)
            return false;
        ++m_at;
        if (!m_reader.start_array(std::size_t(-1)))
            return false;
        skipSpace();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            return m_reader.end_array();
        }
        for (;;) {
            skipSpace();
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (m_at == m_end)
                return false;
            const char next = *m_at++;
            if (next == ']')
                return m_reader.end_array();
            if (next != ',')
                return false;
        }
    }

    // A string from its opening quote: a view of the text, or of m_copy when an escape had to be undone. The view
    // lasts until the text is read on.
    bool string(std::string_view& text) {
        m_token = m_at++;
        std::size_t run = 1; // where the bytes not yet copied start, from the quote
        bool copied = false;
        for (;;) {
            while (m_at != m_end && kPlain[static_cast<unsigned char>(*m_at)])
                ++m_at;
            if (m_at == m_end) {
                if (!have(1))
                    return false;
                continue;
            }
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                if (copied) {
                    m_copy.append(m_token + run, m_at);
                    text = m_copy;
                } else {
                    text = std::string_view(m_token + 1, static_cast<std::size_t>(m_at - m_token - 1));
                }
                ++m_at;
                return true;
            }
            if (byte == '\\') {
                if (!have(2))
                    return false;
                if (!copied) {
                    m_copy.clear();
                    copied = true;
                }
                m_copy.append(m_token + run, m_at);
                const char escaped = unescaped(m_at[1]);
                if (escaped == 0)
                    return false;
                m_copy += escaped;
                m_at += 2;
                run = static_cast<std::size_t>(m_at - m_token);
                continue;
            }
            if (byte < 0x80 || !utf8Character())
                return false;
        }
    }

    // The character a two-byte escape stands for; 0 for \u and for what JSON does not allow.
    static char unescaped(char c) {
        switch (c) {
        case '"':
        case '\\':
        case '/':
            return c;
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return 0;
        }
    }

    // Steps over one well-formed UTF-8 character of two to four bytes (RFC 3629), as nlohmann accepts them.
    bool utf8Character() {
        const auto in = [](unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; };
        const auto lead = static_cast<unsigned char>(*m_at);
        std::size_t size = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (in(lead, 0xC2, 0xDF)) {
            size = 2;
        } else if (in(lead, 0xE0, 0xEF)) {
            size = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (in(lead, 0xF0, 0xF4)) {
            size = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (!have(size) || !in(static_cast<unsigned char>(m_at[1]), low, high))
            return false;
        for (std::size_t i = 2; i < size; ++i) {
            if (!in(static_cast<unsigned char>(m_at[i]), 0x80, 0xBF))
                return false;
        }
        m_at += size;
        return true;
    }

    bool literal(std::string_view word) {
        m_token = m_at;
        if (!have(word.size()) || std::string_view(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    // An integer as JSON writes it, of at most 18 digits so it cannot overflow; anything else is left to nlohmann.
    bool number() {
        m_token = m_at;
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        for (;;) {
            if (m_at == m_end && !have(1))
                break;
            if (!digit(*m_at) && !(*m_at == '-' && m_at == m_token))
                break;
            ++m_at;
        }
        const bool negative = m_at != m_token && *m_token == '-';
        const char* const digits = m_token + (negative ? 1 : 0);
        const std::ptrdiff_t count = m_at - digits;
        if (count <= 0 || count > 18 || (*digits == '0' && count > 1))
            return false;
        if (have(1) && (*m_at == '.' || *m_at == 'e' || *m_at == 'E'))
            return false;
        std::uint64_t value = 0;
        for (const char* c = digits; c != digits + count; ++c)
            value = value * 10 + static_cast<std::uint64_t>(*c - '0');
        if (negative)
            return m_reader.number_integer(-static_cast<std::int64_t>(value));
        return m_reader.number_unsigned(value);
    }

    const char* m_at = nullptr;
    const char* m_end = nullptr;
    const char* m_token = nullptr; // where the value being read starts: kept when the text is read on
    ConfigReader& m_reader;
    Refill m_refill;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    bool m_ended = false;
    std::string m_copy; // a string whose escapes were undone
};

} // namespace

namespace {

void refuseEmptyOrMarked(std::string_view bytes) {
    // Nothing but white space has no byte at which it goes wrong.
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
        throw std::runtime_error("DNS configuration: the file is empty");
    if (bytes.starts_with("\xEF\xBB\xBF"))
        throw std::runtime_error("DNS configuration: the file starts with a byte-order mark");
}

} // namespace

DNSServiceConfig decode(std::string_view bytes) {
    refuseEmptyOrMarked(bytes);
    {
        ConfigReader reader(bytes.size());
        if (QuickScanner(bytes, reader).read())
            return reader.finish();
    }
    return decodeWithFullParser(bytes);
}

DNSServiceConfig decodeWithFullParser(std::string_view bytes) {
    refuseEmptyOrMarked(bytes);
    ConfigReader reader(bytes.size());
    if (!nlohmann::json::sax_parse(bytes, &reader))
        throw std::runtime_error("DNS configuration: " + reader.failure.value_or("the file is not valid JSON"));
    return reader.finish();
}

DNSServiceConfig load(const std::filesystem::path& location) {
    const int fd = ::open(location.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), location.string());
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const auto readSome = [&](char* into, std::size_t room) {
        for (;;) {
            const ssize_t n = ::read(fd, into, room);
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                throw std::system_error(errno, std::generic_category(), location.string());
        }
    };
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const std::size_t expected = regular && status.st_size > 0 ? std::size_t(status.st_size) : 0;
    // A file is read a piece at a time; only one the hand reader leaves to the full parser is read again, whole.
    if (regular) {
        {
            ConfigReader reader(expected);
            if (QuickScanner(readSome, reader).read())
                return reader.finish();
        }
        if (::lseek(fd, 0, SEEK_SET) != 0)
            throw std::system_error(errno, std::generic_category(), location.string());
    }
    // Read straight into a buffer of the file's size, growing it only for a file that grows meanwhile.
    std::size_t capacity = expected > 0 ? expected + 1 : 65536;
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(capacity);
    adviseLargePages(bytes.get(), capacity);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(larger.get(), bytes.get(), size);
            bytes = std::move(larger);
            capacity *= 2;
        }
        const std::size_t n = readSome(bytes.get() + size, capacity - size);
        if (n == 0)
            break;
        size += n;
    }
    return regular ? decodeWithFullParser(std::string_view(bytes.get(), size))
                   : decode(std::string_view(bytes.get(), size));
}

void save(const DNSServiceConfig& config, const std::filesystem::path& location) {
    const std::filesystem::path folder = location.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    const std::string bytes = encode(config);

    std::random_device random;
    const std::filesystem::path temporary =
        location.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(random());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), temporary.string());
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), location.string());
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            abandon(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), location.string());
    }
    if (::rename(temporary.c_str(), location.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), location.string());
    }
}

} // namespace dns::DNSConfigIO
