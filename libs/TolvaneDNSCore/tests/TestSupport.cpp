/*
 * Builds DNS messages byte by byte, exchanges them over UDP and decodes the replies, and also runs
 * outside programs, dig among them. A query goes from buildQuery through exchange to parseReply,
 * and neither the encoder nor the decoder calls the dns library, so a reply is judged
 * independently of it. The dig path is separate: run captures a command's output in files inside a
 * TempDir, and dig picks the status, flags and sections out of that text. ChildProcess and TempDir
 * tie a process and a directory to the lifetime of an object.
 */
#include "TestSupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dnstest {

namespace {

// DNS integers are big-endian: 0x1234 is written as 0x12, then 0x34.
void put16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// A cursor over a message it only refers to, so the message must outlive it. A failed read clears
// ok and nothing sets it again, which lets callers make several reads and check once at the end.
struct Reader {
    const Bytes& message;
    std::size_t at = 0;
    bool ok = true;

    bool need(std::size_t n) {
        // The position is compared first because the sizes are unsigned: with the position past
        // the end, the subtraction would wrap to a huge number and the check would pass.
        if (at > message.size() || message.size() - at < n)
            ok = false;
        // Returns the lasting state rather than this check alone, so after one failure every later
        // u16 yields 0 and leaves the position where it is.
        return ok;
    }
    std::uint16_t u16() {
        if (!need(2))
            return 0;
        const std::uint16_t value = static_cast<std::uint16_t>(message[at] << 8 | message[at + 1]);
        at += 2;
        return value;
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) << 16 | u16(); }

    // Reads a name from position, following compression pointers. Position moves just past the
    // name as stored there, not to where a pointer led, and stays put on failure. Each label gets
    // a trailing dot, and the root alone is ".".
    std::string nameAt(std::size_t& position) {
        std::string name;
        bool jumped = false;
        std::size_t cursor = position;
        // Labels and pointers both use up a step, so pointers that form a loop end in failure
        // instead of running forever.
        for (int hops = 0; hops < 128; ++hops) {
            if (cursor >= message.size()) {
                ok = false;
                return name;
            }
            const std::uint8_t length = message[cursor];
            if (length == 0) {
                if (!jumped)
                    position = cursor + 1;
                return name.empty() ? "." : name;
            }
            // Two set top bits mark a pointer, whose other 14 bits are an offset from the start of
            // the message: 0xC1 0x2C gives 0x01 << 8 | 0x2C = 300.
            if ((length & 0xC0) == 0xC0) {
                if (cursor + 1 >= message.size()) {
                    ok = false;
                    return name;
                }
                if (!jumped)
                    position = cursor + 2;
                // From here on position is final: the bytes after the first pointer belong to the
                // next field, wherever the rest of the name lies.
                jumped = true;
                cursor = static_cast<std::size_t>(length & 0x3F) << 8 | message[cursor + 1];
                continue;
            }
            if (cursor + 1 + length > message.size()) {
                ok = false;
                return name;
            }
            name.append(reinterpret_cast<const char*>(&message[cursor + 1]), length);
            name += '.';
            cursor += 1 + length;
        }
        ok = false;
        return name;
    }
    std::string name() { return nameAt(at); }

    // Reads one resource record and leaves the position after its data. Either output pointer may
    // be null, and they are written only for an EDNS record (type 41). Data of a type not handled
    // here is skipped, leaving the text empty.
    std::optional<Record> record(std::optional<std::uint16_t>* edns, std::uint8_t* extended) {
        Record r;
        r.owner = name();
        r.type = u16();
        const std::uint16_t dnsClass = u16();
        r.ttl = u32();
        const std::size_t length = u16();
        if (!need(length))
            return std::nullopt;
        // The data must lie within the message before it is touched, as the address cases below
        // index it directly.
        const std::size_t end = at + length;
        char text[64];
        switch (r.type) {
        case 1:
            if (length != 4)
                return std::nullopt;
            inet_ntop(AF_INET, &message[at], text, sizeof text);
            r.data = text;
            break;
        case 28:
            if (length != 16)
                return std::nullopt;
            inet_ntop(AF_INET6, &message[at], text, sizeof text);
            r.data = text;
            break;
        case 2:
        case 5:
        case 12: {
            // NS, CNAME and PTR data is a single name. It is read with a cursor of its own and
            // must end exactly where the stated length does.
            std::size_t p = at;
            r.data = nameAt(p);
            if (p != end)
                return std::nullopt;
            break;
        }
        case 6: {
            std::size_t p = at;
            r.data = nameAt(p);
            r.data += " " + nameAt(p);
            // SOA data is two names and five 32-bit numbers. The shared position moves past the
            // names because u32 reads from there.
            at = p;
            for (int i = 0; i < 5; ++i)
                r.data += " " + std::to_string(u32());
            if (at != end)
                return std::nullopt;
            break;
        }
        case 41:
            // EDNS reuses the fixed fields: the class holds the UDP payload size and the top byte
            // of the TTL the extended response code.
            if (edns)
                *edns = dnsClass;
            if (extended)
                *extended = static_cast<std::uint8_t>(r.ttl >> 24);
            break;
        default:
            break;
        }
        at = end;
        // Catches a failure inside a name, which nameAt reports only through ok while still
        // returning the part it had read.
        if (!ok)
            return std::nullopt;
        return r;
    }
};

} // namespace

// Encodes a dotted name as length-prefixed labels and a closing zero: "ab.c" becomes 2 'a' 'b' 1
// 'c' 0. Empty labels are skipped, so a trailing dot changes nothing and both "" and "." give the
// root, a single zero byte.
Bytes wire(const std::string& name) {
    Bytes out;
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos)
            end = name.size();
        if (end > start) {
            out.push_back(static_cast<std::uint8_t>(end - start));
            out.insert(out.end(), name.begin() + static_cast<long>(start), name.begin() + static_cast<long>(end));
        }
        start = end + 1;
    }
    out.push_back(0);
    return out;
}

Bytes buildQuery(const QuerySpec& spec) {
    Bytes out;
    put16(out, spec.id);
    put16(out, spec.flags);
    put16(out, static_cast<std::uint16_t>(spec.questions.size()));
    put16(out, 0);
    put16(out, 0);
    // The additional count must match the records appended below: one for EDNS, one for filler, so
    // 0, 1 or 2.
    put16(out, static_cast<std::uint16_t>((spec.ednsPayload ? 1 : 0) + (spec.filler > 0 ? 1 : 0)));
    for (const QuestionSpec& question : spec.questions) {
        const Bytes name = wire(question.name);
        out.insert(out.end(), name.begin(), name.end());
        put16(out, question.type);
        put16(out, question.dnsClass);
    }
    // Pads the query with a record of zero bytes owned by the root. Its header takes 11 bytes, so
    // a filler of 100 lengthens the message by 111.
    if (spec.filler > 0) {
        out.push_back(0);
        put16(out, 10); // NULL
        put16(out, 1);
        put16(out, 0);
        put16(out, 0);
        put16(out, static_cast<std::uint16_t>(spec.filler));
        out.insert(out.end(), spec.filler, 0);
    }
    // After the payload size come a zero extended response code, the version, zero flags and an
    // empty data length. The version can be varied on its own to test how an unusual one is
    // answered.
    if (spec.ednsPayload) {
        out.push_back(0);
        put16(out, 41);
        put16(out, *spec.ednsPayload);
        out.push_back(0);
        out.push_back(spec.ednsVersion);
        put16(out, 0);
        put16(out, 0);
    }
    return out;
}

Bytes buildQuery(const std::string& name, std::uint16_t type, std::uint16_t dnsClass) {
    return buildQuery(QuerySpec{.questions = {{name, type, dnsClass}}});
}

// Returns nothing unless the whole message decodes: each counted record must be complete and no
// byte may be left over.
std::optional<Reply> parseReply(const Bytes& message) {
    Reader reader{message};
    Reply reply;
    reply.id = reader.u16();
    reply.flags = reader.u16();
    const std::uint16_t qd = reader.u16();
    const std::uint16_t an = reader.u16();
    const std::uint16_t ns = reader.u16();
    reply.arCount = reader.u16();
    if (!reader.ok)
        return std::nullopt;
    for (int i = 0; i < qd; ++i) {
        reply.questions.push_back(reader.name());
        // Skips the question's type and class, two bytes each. A failure here is not checked at
        // once; it stays in ok and is caught by the next record or the final check.
        reader.u32();
    }
    for (int i = 0; i < an; ++i) {
        auto r = reader.record(nullptr, nullptr);
        if (!r)
            return std::nullopt;
        reply.answers.push_back(*r);
    }
    for (int i = 0; i < ns; ++i) {
        auto r = reader.record(nullptr, nullptr);
        if (!r)
            return std::nullopt;
        reply.authority.push_back(*r);
    }
    for (int i = 0; i < reply.arCount; ++i) {
        auto r = reader.record(&reply.ednsPayload, &reply.extendedRcode);
        if (!r)
            return std::nullopt;
        // The EDNS record is reported through its own fields, so arCount can be larger than the
        // number of additional records listed.
        if (r->type != 41)
            reply.additional.push_back(*r);
    }
    if (!reader.ok || reader.at != message.size())
        return std::nullopt;
    return reply;
}

dns::DNSRecord record(dns::DNSRecordType type, const std::string& name, const std::string& value) {
    return dns::DNSRecord{dns::Uuid::random(), type, name, value, ""};
}

// Covers distinct lookup cases: www has both address families and v6only has no IPv4 address,
// while alias leads through first to web, a chain of two CNAMEs ending at 10.0.0.8. One name is
// written in full with a trailing dot, the others are relative or an address.
std::vector<dns::DNSRecord> sampleRecords() {
    using T = dns::DNSRecordType;
    return {
        record(T::a, "@", "10.0.0.1"),
        record(T::a, "www", "10.0.0.7"),
        record(T::aaaa, "www", "2001:db8::7"),
        record(T::a, "web", "10.0.0.8"),
        record(T::cname, "alias", "first"),
        record(T::cname, "first", "web"),
        record(T::a, "host.sub.example.lan.", "10.0.0.9"),
        record(T::aaaa, "v6only", "2001:db8::6"),
        record(T::a, "printer", "10.0.0.20"),
        record(T::ptr, "10.0.0.21", "scanner"),
    };
}

// The name is in mixed case while sampleRecords spells the same domain in lower case, so using
// both together also exercises case-insensitive matching.
dns::DNSServiceConfig zoneConfig(std::vector<dns::DNSRecord> records, std::vector<std::string> forwarders) {
    return dns::DNSServiceConfig{"127.0.0.1", 0, "Example.LAN", 300, std::move(forwarders), std::move(records)};
}

// Picks a random port below the range from which Linux hands out automatic ports, so an unrelated
// outgoing socket is not given the same one. With the usual low end of 32768 the choice runs from
// 16384 to 32767.
std::uint16_t freeUdpPort() {
    int ephemeralLow = 32768;
    if (FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(range, "%d", &ephemeralLow) != 1)
            ephemeralLow = 32768;
        std::fclose(range);
    }
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(std::max(1024, ephemeralLow / 2), std::max(2048, ephemeralLow) - 1);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto port = std::uint16_t(pick(random));
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        // Binding to every address makes the probe fail if the port is taken on any single one,
        // not just on loopback.
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        ::close(fd);
        if (free)
            return port;
    }
    throw std::runtime_error("no free test port");
}

// Sends one datagram and waits for one reply, without retrying. The address must be numeric IPv4,
// as inet_pton looks up no names. A timeout or a failed receive gives nothing, whereas an empty
// datagram gives an empty value.
std::optional<Bytes> exchange(const char* address, std::uint16_t port, const Bytes& query,
                              std::chrono::milliseconds timeout) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address, &sa.sin_addr);
    ::sendto(fd, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    pollfd p{fd, POLLIN, 0};
    std::optional<Bytes> reply;
    if (::poll(&p, 1, static_cast<int>(timeout.count())) == 1) {
        // No UDP datagram is larger than this, so a reply is never cut short.
        Bytes buffer(65535);
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n >= 0) {
            buffer.resize(static_cast<std::size_t>(n));
            reply = std::move(buffer);
        }
    }
    ::close(fd);
    return reply;
}

bool DigResult::hasFlag(const std::string& flag) const {
    for (const std::string& f : flags) {
        if (f == flag)
            return true;
    }
    return false;
}

bool digAvailable() {
    return ::access("/usr/bin/dig", X_OK) == 0;
}

// Reduces each run of spaces and tabs to one space, so tests can compare dig's records without
// depending on its column padding.
static std::string squeeze(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    std::string out;
    while (in >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

DigResult dig(std::uint16_t port, const std::string& arguments, const std::string& server) {
    const CommandResult result =
        run("dig @" + server + " -p " + std::to_string(port) + " +tries=1 +time=5 " + arguments);
    DigResult parsed;
    parsed.output = result.output;
    std::istringstream lines(result.output);
    std::string line;
    std::vector<std::string>* section = nullptr;
    while (std::getline(lines, line)) {
        if (const auto at = line.find("status: "); at != std::string::npos) {
            // Takes the text up to the next comma: "status: NXDOMAIN, id: 7" gives NXDOMAIN. The 8
            // is the length of "status: ".
            parsed.status = line.substr(at + 8, line.find(',', at) - at - 8);
        } else if (line.rfind(";; Query time: ", 0) == 0) {
            parsed.queryTimeMs = std::atoi(line.c_str() + 15);
        } else if (line.rfind(";; flags:", 0) == 0) {
            // Flags end at the first semicolon after the prefix: ";; flags: qr aa; QUERY: 1"
            // yields qr and aa.
            std::istringstream words(line.substr(9, line.find(';', 9) - 9));
            std::string flag;
            while (words >> flag)
                parsed.flags.push_back(flag);
        } else if (line.rfind(";; ANSWER SECTION:", 0) == 0) {
            section = &parsed.answers;
        } else if (line.rfind(";; AUTHORITY SECTION:", 0) == 0) {
            section = &parsed.authority;
        } else if (line.empty() || line[0] == ';') {
            // A blank line closes the current section; a comment line inside one leaves it open.
            section = line.empty() ? nullptr : section;
        } else if (section) {
            section->push_back(squeeze(line));
        }
    }
    return parsed;
}

// Runs a shell command under a time limit, with a kill two seconds later if it ignores the first
// signal. The command is wrapped in single quotes, so it must not contain one itself; double
// quotes are fine.
CommandResult run(const std::string& command, std::chrono::seconds limit) {
    TempDir dir;
    const std::string out = (dir.path() / "out").string();
    const std::string err = (dir.path() / "err").string();
    const std::string full =
        "timeout -k 2 " + std::to_string(limit.count()) + " sh -c '" + command + "' >'" + out + "' 2>'" + err + "'";
    CommandResult result;
    const int status = std::system(full.c_str());
    // Gives -1 when the shell did not exit normally or could not be started. A command stopped at
    // the time limit normally shows as 124, the code timeout uses.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto slurp = [](const std::string& path) {
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    };
    // Both files must be read before returning, since the directory holding them is removed when
    // dir goes out of scope.
    result.output = slurp(out);
    result.standardError = slurp(err);
    return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
    // These pointers borrow from the caller's strings, which is enough because the child works on
    // its own copy of memory until exec replaces it.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        // Appending keeps what an earlier process wrote to the same file. Both output streams
        // share this descriptor, and the child leaves with 127 if exec returns, which happens only
        // on failure.
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess() {
    // The check on the pid matters because a failed fork leaves -1, and kill(-1) would signal
    // every process it may. A child still running is asked to stop and then waited for without a
    // time limit.
    if (m_pid > 0 && running()) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool ChildProcess::running() {
    // Once the child has been reaped, waitpid would no longer return its pid and the line below
    // would report it as running, so the first result is remembered.
    if (m_exited || m_pid <= 0)
        return false;
    m_exited = ::waitpid(m_pid, nullptr, WNOHANG) == m_pid;
    return !m_exited;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-dns-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string and
    // holds the real path afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    // The overload taking an error code is used so that a failed removal does not throw out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace dnstest
