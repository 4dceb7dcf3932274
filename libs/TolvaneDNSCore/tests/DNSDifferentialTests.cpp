// The same zone served by TolvaneDNS, nsd and knot, asked the same few hundred queries: every reply of TolvaneDNS
// must be one that nsd or knot gives, but for the few differences kept on purpose, each listed with its reason. A
// reply counts as identical only when it is the one both peers give.
#include "DNSConfigIO.h"
#include "DNSPacketCodec.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace dns;
using namespace std::chrono_literals;
using dnstest::Bytes;
using T = DNSRecordType;

namespace {

// DNS allows at most 63 bytes in a label, so this is the longest one possible. The name goes into
// the config, the zone files and the probes, and all three must use the same constant.
const std::string kLong63(63, 'x');

// Builds the configuration of TolvaneDNS on the given port. writeZoneFiles repeats this data by
// hand for the peers, so a record added or changed here needs the same change there, or the probes
// that touch it will differ. The records below the cut at deleg, other than the glue of ns.deleg,
// are in this list only.
DNSServiceConfig zone(std::uint16_t port) {
    using dnstest::record;
    std::vector<DNSRecord> records = dnstest::sampleRecords();
    records.insert(
        records.end(),
        {record(T::cname, "gone", "missing"), record(T::cname, "ext", "www.other.org."),
         record(T::cname, "loop1", "loop2"), record(T::cname, "loop2", "loop1"),
         record(T::ns, "deleg", "ns.other.org."), record(T::ns, "deleg", "ns.deleg.example.lan."),
         record(T::a, "ns.deleg.example.lan.", "10.0.0.40"), record(T::ns, "printers", "printer.example.lan."),
         record(T::a, kLong63, "10.0.0.30"), record(T::cname, "tocut", "host.deleg.example.lan."),
         record(T::cname, "toglue", "ns.deleg.example.lan."), record(T::cname, "tothecut", "deleg.example.lan."),
         // The child's addresses, not the zone's: no reverse names, and no reverse zone 0.2.10.
         record(T::a, "deleg", "10.0.2.6"), record(T::a, "host.deleg.example.lan.", "10.0.2.5"),
         record(T::a, "www.deleg.example.lan.", "10.0.0.45")});
    // Forty addresses make a reply that cannot fit in 512 bytes: even with the owner name
    // compressed, an A record takes 16 bytes, so the answers alone are 640. This is what exercises
    // truncation.
    for (int i = 0; i < 40; ++i)
        records.push_back(record(T::a, "many", "10.1.0." + std::to_string(i)));
    // The 300 here belongs with the $TTL 300 in the zone files, since outcomeOf puts the TTL of
    // every record into the text it compares.
    DNSServiceConfig config{"127.0.0.1", port, "example.lan", 300, {}, records};
    return config;
}

// The same data as zone files, as an operator would set them up: the zone, with delegations and glue, and one reverse
// zone per /24 holding the names TolvaneDNS derives from its A records. TolvaneDNS's own SOA in each.
void writeZoneFiles(const std::filesystem::path& folder, const std::string& soa) {
    // The streams are closed when the function returns, so the files are complete before nsd or
    // knot is started on them.
    std::ofstream forward(folder / "example.lan.zone");
    forward << "$ORIGIN example.lan.\n$TTL 300\n@ SOA " << soa << "\n@ NS ns1.example.lan.\n@ A 10.0.0.1\n"
            << "www A 10.0.0.7\nwww AAAA 2001:db8::7\nweb A 10.0.0.8\nalias CNAME first\nfirst CNAME web\n"
            << "gone CNAME missing\next CNAME www.other.org.\nloop1 CNAME loop2\nloop2 CNAME loop1\n"
            << "host.sub A 10.0.0.9\nv6only AAAA 2001:db8::6\nprinter A 10.0.0.20\ndeleg NS ns.other.org.\n"
            << "deleg NS ns.deleg.example.lan.\nns.deleg A 10.0.0.40\nprinters NS printer.example.lan.\n"
            << kLong63 << " A 10.0.0.30\ntocut CNAME host.deleg\ntoglue CNAME ns.deleg\ntothecut CNAME deleg\n";
    // Must give the same forty addresses as the loop in zone().
    for (int i = 0; i < 40; ++i)
        forward << "many A 10.1.0." << i << "\n";
    // The file name is the zone's name plus ".zone"; both peer configurations find the file by
    // that rule.
    std::ofstream reverse(folder / "0.0.10.in-addr.arpa.zone");
    reverse << "$ORIGIN 0.0.10.in-addr.arpa.\n$TTL 300\n@ SOA " << soa << "\n@ NS ns1.example.lan.\n"
            << "1 PTR example.lan.\n7 PTR www.example.lan.\n8 PTR web.example.lan.\n9 PTR host.sub.example.lan.\n"
            << "20 PTR printer.example.lan.\n21 PTR scanner.example.lan.\n30 PTR " << kLong63 << ".example.lan.\n"
            << "40 PTR ns.deleg.example.lan.\n";
    std::ofstream reverseMany(folder / "0.1.10.in-addr.arpa.zone");
    reverseMany << "$ORIGIN 0.1.10.in-addr.arpa.\n$TTL 300\n@ SOA " << soa << "\n@ NS ns1.example.lan.\n";
    for (int i = 0; i < 40; ++i)
        reverseMany << i << " PTR many.example.lan.\n";
}

// The zones both peers load. Each entry needs a file of the same name plus ".zone" from
// writeZoneFiles.
const char* const kZones[] = {"example.lan", "0.0.10.in-addr.arpa", "0.1.10.in-addr.arpa"};

// Asks for the SOA (type 6) of the zone. Any reply within 200 ms counts, whatever its rcode, so
// this shows that a server is listening and not that its data is right.
bool answersOn(std::uint16_t port) {
    return dnstest::exchange("127.0.0.1", port, dnstest::buildQuery("example.lan", 6), 200ms).has_value();
}

// One server under test, in a folder of its own; it is started again on another port if its port was taken.
class Server {
public:
    using Command = std::function<std::vector<std::string>(const std::filesystem::path& folder, std::uint16_t port)>;

    // Makes up to three attempts, each on a fresh port, because a port that was free when asked
    // for can be taken before the child binds it. Failure is not thrown: the caller must check
    // up() before using port().
    Server(std::string name, const Command& command) : m_name(std::move(name)) {
        for (int attempt = 0; attempt < 3 && !m_up; ++attempt) {
            m_port = dnstest::freeUdpPort();
            // The command runs again for each attempt, in the same folder, so it has to rewrite
            // its configuration with the new port and not add to the old one.
            m_process = std::make_unique<dnstest::ChildProcess>(command(m_dir.path(), m_port), m_dir.path() / "log");
            // Polls until the server answers or its process ends, so a server that exits at once
            // does not cost the whole wait. The pauses alone add up to 7.5 s for one that runs but
            // stays silent, plus up to 200 ms for each query.
            for (int i = 0; i < 150 && !m_up && m_process->running(); ++i) {
                m_up = answersOn(m_port);
                if (!m_up)
                    std::this_thread::sleep_for(50ms);
            }
            // Lets go of the failed process before the next attempt starts another in the same
            // folder.
            if (!m_up)
                m_process.reset();
        }
    }
    bool up() const { return m_up; }
    std::uint16_t port() const { return m_port; }
    const std::string& name() const { return m_name; }
    // Read afresh on every call, so a failed assertion shows what the child has written so far. If
    // the file cannot be opened the text is empty.
    std::string log() const {
        std::ifstream in(m_dir.path() / "log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_name;
    // Declared before m_process on purpose: members are destroyed in reverse order, so the process
    // object goes before the folder its server works in.
    dnstest::TempDir m_dir;
    std::uint16_t m_port = 0;
    std::unique_ptr<dnstest::ChildProcess> m_process;
    bool m_up = false;
};

// Writes nsd.conf into the server's own folder and returns the command line. State, pid and log
// files go to that folder too, while the zone files are read from the shared one.
std::vector<std::string> nsdCommand(const std::filesystem::path& zones, const std::filesystem::path& dir,
                                    std::uint16_t port) {
    const std::string d = dir.string();
    // Opening without append empties the file, so a second attempt does not keep the old port. The
    // temporary stream closes at the end of the statement, before the loop below opens the file
    // again. Rate limiting is off because hundreds of queries from one address could otherwise go
    // unanswered, and refuse-any is off so that queries of type ANY get a real answer to compare.
    std::ofstream(dir / "nsd.conf") << "server:\n  ip-address: 127.0.0.1@" << port
                                    << "\n  server-count: 1\n  username: \"\"\n  chroot: \"\"\n  zonesdir: \""
                                    << zones.string() << "\"\n  database: \"\"\n  zonelistfile: \"" << d
                                    << "/zone.list\"\n  xfrdfile: \"" << d << "/xfrd.state\"\n  xfrdir: \"" << d
                                    << "\"\n  pidfile: \"" << d << "/nsd.pid\"\n  logfile: \"" << d
                                    << "/nsd.log\"\n  verbosity: 0\n  do-ip6: no\n  rrl-ratelimit: 0\n"
                                    << "  minimal-responses: yes\n  refuse-any: no\n"
                                    << "remote-control:\n  control-enable: no\n";
    // Appends one block per zone; the file names are relative to the zonesdir set above.
    for (const char* name : kZones)
        std::ofstream(dir / "nsd.conf", std::ios::app)
            << "zone:\n  name: " << name << "\n  zonefile: " << name << ".zone\n";
    // With -d nsd stays in the foreground, so the process that Server watches is the server itself
    // and not a parent that exits.
    return {"nsd", "-d", "-c", d + "/nsd.conf"};
}

// The counterpart of nsdCommand for knot: configuration, database and pid file in the server's own
// folder, zone files from the shared one.
std::vector<std::string> knotCommand(const std::filesystem::path& zones, const std::filesystem::path& dir,
                                     std::uint16_t port) {
    const std::string d = dir.string();
    std::filesystem::create_directories(dir / "db");
    // knot replaces %s by the zone's name, which gives the file names writeZoneFiles uses. A
    // zonefile-sync of -1 keeps knot from writing back to the zone files, which nsd reads as well.
    // The text ends in an open "zone:" list that the loop below fills, so nothing may be put
    // between the two.
    std::ofstream(dir / "knot.conf") << "server:\n  rundir: \"" << d << "\"\n  pidfile: \"" << d
                                     << "/knot.pid\"\n  listen: 127.0.0.1@" << port
                                     << "\n  udp-workers: 1\n  tcp-workers: 1\n  background-workers: 1\n"
                                     << "database:\n  storage: \"" << d << "/db\"\n"
                                     << "log:\n  - target: stderr\n    any: error\n"
                                     << "template:\n  - id: default\n    storage: \"" << zones.string()
                                     << "\"\n    file: \"%s.zone\"\n    semantic-checks: off\n"
                                     << "    zonefile-sync: -1\n    journal-content: none\n"
                                     << "zone:\n";
    for (const char* name : kZones)
        std::ofstream(dir / "knot.conf", std::ios::app) << "  - domain: " << name << "\n";
    return {"knotd", "-c", d + "/knot.conf"};
}

// Relies on the shell's own "command -v", which exits with 0 when the program is found on the
// PATH. The name goes into the command line unquoted, so pass plain program names only.
bool installed(const char* program) {
    return dnstest::run(std::string("command -v ") + program).exitCode == 0;
}

// What a client acts on in a reply, as one comparable text; names lower-cased (all three echo the client's case).
struct Outcome {
    // Stays false for a query that got no answer, and the other fields then keep their defaults.
    bool replied = false;
    std::string header; // rcode, flags, echoed question, EDNS
    std::vector<std::string> answers;
    std::vector<std::string> authority;
    std::vector<std::string> additional;
    // Not part of the comparison, since equal records can be packed into different sizes. The test
    // checks it separately.
    std::size_t size = 0;
    // This flag, rcode and aa are also in the header text, which is what equality uses; they are
    // kept as values for the rules in kIntended.
    bool tc = false;
    std::uint8_t rcode = 0;
    bool aa = false;

    std::string text() const {
        if (!replied)
            return "no reply";
        std::string out = header + "\n    answers:";
        for (const auto& a : answers)
            out += " [" + a + "]";
        out += "\n    authority:";
        for (const auto& a : authority)
            out += " [" + a + "]";
        out += "\n    additional:";
        for (const auto& a : additional)
            out += " [" + a + "]";
        return out;
    }
    // Silence is an outcome like any other: two servers that both ignore a packet compare as
    // equal.
    bool operator==(const Outcome& other) const {
        return replied == other.replied && header == other.header && answers == other.answers &&
               authority == other.authority && additional == other.additional;
    }
};

// The parameter is unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Turns a raw reply, or none, into the form that is compared. What is left out here, such as the
// order of records, the spelling of names in upper or lower case and the size, can never make two
// servers differ.
Outcome outcomeOf(const std::optional<Bytes>& reply) {
    Outcome outcome;
    if (!reply)
        return outcome;
    outcome.replied = true;
    outcome.size = reply->size();
    const auto parsed = dnstest::parseReply(*reply);
    // A reply that cannot be parsed still counts as a reply. Its header text can't match that of a
    // readable one, which starts with "rcode".
    if (!parsed) {
        outcome.header = "unreadable reply of " + std::to_string(reply->size()) + " bytes";
        return outcome;
    }
    outcome.rcode = parsed->rcode();
    outcome.tc = parsed->tc();
    outcome.aa = parsed->aa();
    std::ostringstream header;
    // Flags are written only when set, each with a leading space. The second rule in kIntended
    // searches for " rd" in this text, so the spelling matters. The casts to int print numbers
    // where a byte-sized value would print as a character.
    header << "rcode " << int(parsed->rcode()) << " opcode " << int(parsed->opcode()) << (parsed->aa() ? " aa" : "")
           << (parsed->tc() ? " tc" : "") << (parsed->rd() ? " rd" : "") << (parsed->ra() ? " ra" : "") << " question";
    for (const auto& q : parsed->questions)
        header << " " << lower(q);
    // Puts the advertised payload size into the comparison, so servers match only if they announce
    // the same one, or all leave EDNS out.
    if (parsed->ednsPayload)
        header << " edns " << *parsed->ednsPayload;
    outcome.header = header.str();
    // Writes each record as owner, TTL, type and data, then sorts, because servers may send the
    // records of a section in different orders. Duplicates stay, so a record sent twice is still a
    // difference.
    const auto lines = [](const std::vector<dnstest::Record>& records) {
        std::vector<std::string> out;
        for (const auto& r : records)
            out.push_back(lower(r.owner) + " " + std::to_string(r.ttl) + " " + std::to_string(r.type) + " " +
                          lower(r.data));
        std::sort(out.begin(), out.end());
        return out;
    };
    outcome.answers = lines(parsed->answers);
    outcome.authority = lines(parsed->authority);
    outcome.additional = lines(parsed->additional);
    return outcome;
}

struct Probe {
    // More than a text for messages: a rule in kIntended picks its probes by the start of the
    // label, so renaming one can change which rule applies.
    std::string label;
    Bytes query;
    std::string name; // lower case, ending in "."; empty for raw packets
    std::uint16_t type = 0;
};

// The differences kept on purpose. Each applies to a TolvaneDNS reply and the peer reply it differs from.
struct Intended {
    // Also the key under which the test counts uses of the rule, so two rules with the same text
    // would be counted as one.
    const char* difference;
    const char* reason;
    // Called only with a peer that replied, and only after the reply of TolvaneDNS matched neither
    // peer.
    std::function<bool(const Probe&, const Outcome& tolvane, const Outcome& peer)> applies;
};

// Tried in order, and the first rule that applies to either peer is the one counted.
const Intended kIntended[] = {
    {"UDP only: a truncated reply keeps the records that fit",
     "the peers send none and expect a retry over TCP, which TolvaneDNS does not serve",
     [](const Probe&, const Outcome& t, const Outcome& peer) {
         // For example many.example.lan type 1 without EDNS, where 40 addresses don't fit in 512
         // bytes: all set TC, and the peer's answer section is empty. The rcode and AA must still
         // agree.
         return t.tc && peer.tc && t.rcode == peer.rcode && t.aa == peer.aa && peer.answers.empty();
     }},
    {"FORMERR for several questions echoes RD",
     "every reply echoes the query's RD bit (RFC 1035 4.1.1); nsd clears it here and knot sends nothing",
     [](const Probe& p, const Outcome& t, const Outcome& peer) {
         // Compares the headers with RD taken out of a copy: "rcode 1 opcode 0 rd question"
         // becomes "rcode 1 opcode 0 question", which is what a peer that clears the bit gives.
         // Any other difference in the header still fails.
         std::string withoutRd = t.header;
         if (const auto at = withoutRd.find(" rd"); at != std::string::npos)
             withoutRd.erase(at, 3);
         return p.label.starts_with("QDCOUNT 2") && t.rcode == DNSRcode::formErr && withoutRd == peer.header;
     }},
};

// Puts a 12-byte header, big-endian and with a fixed id and an authority count of 0, ahead of the
// given bytes. The counts are not checked against those bytes, which is what lets the malformed
// probes claim records they don't carry.
Bytes withHeader(std::uint16_t flags, std::uint16_t qd, std::uint16_t an, std::uint16_t ar, const Bytes& rest) {
    Bytes out = {0x51,
                 0x51,
                 std::uint8_t(flags >> 8),
                 std::uint8_t(flags),
                 std::uint8_t(qd >> 8),
                 std::uint8_t(qd),
                 std::uint8_t(an >> 8),
                 std::uint8_t(an),
                 0,
                 0,
                 std::uint8_t(ar >> 8),
                 std::uint8_t(ar)};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Adds a query of one question and the name and type its answer is compared under.
void addQuery(std::vector<Probe>& probes, const std::string& label, const std::string& name, std::uint16_t type,
              const dnstest::QuerySpec& spec) {
    // Only this copy is lower-cased and given its final dot; the query is built from spec and
    // keeps the case as written. The root, ".", already ends in a dot and stays as it is.
    std::string normal = lower(name);
    if (!normal.ends_with("."))
        normal += ".";
    probes.push_back({label, dnstest::buildQuery(spec), normal, type});
}

void addPlain(std::vector<Probe>& probes, const std::string& name, std::uint16_t type) {
    addQuery(probes, name + " type " + std::to_string(type), name, type, {.questions = {{name, type}}});
}

// Every kind of name the zone holds or does not, each with every type, and some in mixed case.
void addNameProbes(std::vector<Probe>& probes) {
    const std::string longName = kLong63 + ".example.lan";
    // 255 bytes on the wire, outside the zone; and a name just below the zone that is that long.
    const std::string longest =
        std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(61, 'd');
    // Again 3 x 64 for the long labels, then 50 for the fourth, 8 + 4 for "example" and "lan" and
    // 1 for the root: 255.
    const std::string longInside = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                                   "." + std::string(49, 'd') + ".example.lan";
    // Some names are here for one rule each. sub.example.lan has no records but exists because
    // host.sub does, so it must not be NXDOMAIN. notexample.lan ends in the zone's text without
    // being in the zone, which catches a suffix test that ignores label boundaries. x.deleg lies
    // below a delegation, and tocut, toglue and tothecut are aliases that lead to or below one.
    const std::vector<std::string> names = {"example.lan",
                                            "www.example.lan",
                                            "web.example.lan",
                                            "alias.example.lan",
                                            "first.example.lan",
                                            "gone.example.lan",
                                            "missing.example.lan",
                                            "ext.example.lan",
                                            "loop1.example.lan",
                                            "sub.example.lan",
                                            "host.sub.example.lan",
                                            "v6only.example.lan",
                                            "printer.example.lan",
                                            "many.example.lan",
                                            "deleg.example.lan",
                                            "x.deleg.example.lan",
                                            "ns.deleg.example.lan",
                                            "printers.example.lan",
                                            "x.printers.example.lan",
                                            "tocut.example.lan",
                                            "toglue.example.lan",
                                            "tothecut.example.lan",
                                            "5.2.0.10.in-addr.arpa",
                                            "6.2.0.10.in-addr.arpa",
                                            "45.0.0.10.in-addr.arpa",
                                            "2.0.10.in-addr.arpa",
                                            "nope.example.lan",
                                            "x.www.example.lan",
                                            "ns1.example.lan",
                                            longName,
                                            longInside,
                                            "7.0.0.10.in-addr.arpa",
                                            "21.0.0.10.in-addr.arpa",
                                            "99.0.0.10.in-addr.arpa",
                                            "0.0.10.in-addr.arpa",
                                            "x.7.0.0.10.in-addr.arpa",
                                            "5.0.1.10.in-addr.arpa",
                                            "0.1.10.in-addr.arpa",
                                            "7.0.0.11.in-addr.arpa",
                                            "10.in-addr.arpa",
                                            "in-addr.arpa",
                                            "www.other.org",
                                            "notexample.lan",
                                            "lan",
                                            ".",
                                            "example.lan.other",
                                            longest};
    // Beyond the common types: 43 is DS, which belongs to the parent's side of a delegation, 255
    // is ANY, and 252 and 251 are the zone transfers AXFR and IXFR. With 47 names this makes 47 x
    // 15 = 705 queries.
    const std::uint16_t types[] = {1, 2, 5, 6, 12, 15, 16, 28, 33, 43, 255, 252, 251, 0, 65535};
    for (const auto& name : names) {
        for (const std::uint16_t type : types)
            addPlain(probes, name, type);
    }
    // Mixed case.
    for (const std::string name : {"WWW.Example.LAN", "ALIAS.example.lan", "NoPe.EXAMPLE.lan", "Example.Lan",
                                   "7.0.0.10.IN-ADDR.ARPA", "GONE.example.LAN", "Many.Example.Lan"}) {
        for (const std::uint16_t type : {1, 2, 6, 12, 28, 255})
            addPlain(probes, name, type);
    }
}

// EDNS, classes, opcodes and header bits.
void addHeaderProbes(std::vector<Probe>& probes) {
    // EDNS sizes and versions, the DO bit, RD clear, and classes.
    for (const std::string name : {"many.example.lan", "www.example.lan", "nope.example.lan", "alias.example.lan"}) {
        // Sizes below 512 have to be treated as 512. The reply for many takes at least 12 + 22 +
        // 640 + 11 = 685 bytes with its OPT record, so it is cut at 513 and can fit at 700.
        for (const std::uint16_t size : {0, 100, 512, 513, 700, 1232, 1400, 4096, 65535})
            addQuery(probes, name + " EDNS " + std::to_string(size), name, 1,
                     {.questions = {{name, 1}}, .ednsPayload = size});
        addQuery(probes, name + " EDNS version 1", name, 1,
                 {.questions = {{name, 1}}, .ednsPayload = 1232, .ednsVersion = 1});
        addQuery(probes, name + " no RD", name, 1, {.flags = 0, .questions = {{name, 1}}});
        for (const std::uint16_t dnsClass : {3, 4, 254, 255})
            addQuery(probes, name + " class " + std::to_string(dnsClass), name, 1,
                     {.questions = {{name, 1, dnsClass}}});
    }
    Bytes withDo = dnstest::buildQuery({.questions = {{"www.example.lan", 1}}, .ednsPayload = 1232});
    // The last six bytes of an OPT record without options are extended rcode, version, two bytes
    // of flags and two of data length. Four from the end is thus the high flag byte, and its top
    // bit is DO. This holds only while the OPT record ends the packet and is empty.
    withDo[withDo.size() - 4] = 0x80;
    probes.push_back({"DO bit", withDo, "www.example.lan.", 1});
    // Opcodes other than QUERY, and the header bits a query should not carry.
    for (const std::uint16_t opcode : {1, 2, 3, 4, 5, 6, 15})
        addQuery(probes, "opcode " + std::to_string(opcode), "example.lan", 6,
                 {.flags = std::uint16_t(0x0100 | opcode << 11), .questions = {{"example.lan", 6}}});
    // RD is set in all of these, together with TC, the reserved Z bit, AD, CD, QR and AA in turn.
    // With QR set the packet claims to be a reply, and staying silent is then a result that can
    // match. The labels show the value in decimal, so 0x0300 appears as "flags 768".
    for (const std::uint16_t flags : {0x0300, 0x0140, 0x0120, 0x0110, 0x8100, 0x0500})
        addQuery(probes, "flags " + std::to_string(flags), "www.example.lan", 1,
                 {.flags = flags, .questions = {{"www.example.lan", 1}}});
}

void addMalformedProbes(std::vector<Probe>& probes) {
    // Malformed and odd packets.
    const Bytes www = dnstest::wire("www.example.lan");
    const Bytes typeA = {0, 1, 0, 1};
    // A complete, empty OPT record of 11 bytes: root owner, type 41, payload size 0x04D0 = 1232,
    // four zero bytes for extended rcode, version and flags, and data length 0.
    const Bytes opt = {0, 0, 41, 0x04, 0xD0, 0, 0, 0, 0, 0, 0};
    const auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const std::pair<const char*, Bytes> raw[] = {
        {"QDCOUNT 0", withHeader(0x0100, 0, 0, 0, {})},
        {"QDCOUNT 2", withHeader(0x0100, 2, 0, 0, cat({www, typeA, dnstest::wire("web.example.lan"), typeA}))},
        {"QDCOUNT 2, one question", withHeader(0x0100, 2, 0, 0, cat({www, typeA}))},
        {"cut in the name", withHeader(0x0100, 1, 0, 0, Bytes(www.begin(), www.begin() + 6))},
        {"cut in the type", withHeader(0x0100, 1, 0, 0, cat({www, Bytes{0, 1, 0}}))},
        {"eleven bytes", Bytes(11, 0)},
        {"trailing garbage", withHeader(0x0100, 1, 0, 0, cat({www, typeA, Bytes{1, 2, 3, 4, 5}}))},
        {"pointer to itself", withHeader(0x0100, 1, 0, 0, cat({Bytes{0xC0, 12}, typeA}))},
        {"pointer forward", withHeader(0x0100, 1, 0, 0, cat({Bytes{0xC0, 18}, typeA, www}))},
        {"pointer loop through a label", withHeader(0x0100, 1, 0, 0, cat({Bytes{1, 'a', 0xC0, 12}, typeA}))},
        {"pointer into the header", withHeader(0x0100, 1, 0, 0, cat({Bytes{0xC0, 2}, typeA}))},
        {"label type 0x40", withHeader(0x0100, 1, 0, 0, cat({Bytes{0x41, 'a', 0}, typeA}))},
        {"label of 64 bytes", withHeader(0x0100, 1, 0, 0, cat({dnstest::wire(std::string(64, 'a') + ".lan"), typeA}))},
        {"two OPT records", withHeader(0x0100, 1, 0, 2, cat({www, typeA, opt, opt}))},
        {"OPT not owned by the root", withHeader(0x0100, 1, 0, 1, cat({www, typeA, Bytes{1, 'x'}, opt}))},
        {"OPT in the answer section", withHeader(0x0100, 1, 1, 0, cat({www, typeA, opt}))},
        {"an answer counted, none sent", withHeader(0x0100, 1, 1, 0, cat({www, typeA}))},
        {"OPT cut short", withHeader(0x0100, 1, 0, 1, cat({www, typeA, Bytes(opt.begin(), opt.begin() + 7)}))},
    };
    for (const auto& [label, bytes] : raw)
        probes.push_back({label, bytes, "", 0});
    // Twelve bytes of header and nothing else, with RD clear, to see whether the opcode or the
    // lack of a question decides the reply.
    for (const std::uint16_t opcode : {1, 2, 4, 5, 15})
        probes.push_back({"QDCOUNT 0, opcode " + std::to_string(opcode),
                          withHeader(std::uint16_t(opcode << 11), 0, 0, 0, {}), "", 0});
    // An option whose length runs past the OPT data, and an option header cut short.
    const Bytes longOption = {0, 0, 41, 0x04, 0xD0, 0, 0, 0, 0, 0, 6, 0, 10, 0, 8, 1, 2};
    // Two bytes of data hold the option's code and leave no room for its length.
    const Bytes cutOption = {0, 0, 41, 0x04, 0xD0, 0, 0, 0, 0, 0, 2, 0, 10};
    // The well-formed counterpart: 4 bytes of option header and 2 of data add up to the 6
    // declared. It shows that the two above are judged by their lengths and not for carrying an
    // option.
    const Bytes goodOption = {0, 0, 41, 0x04, 0xD0, 0, 0, 0, 0, 0, 6, 0, 0x0F, 0, 2, 0, 0};
    probes.push_back({"EDNS option past the data", withHeader(0x0100, 1, 0, 1, cat({www, typeA, longOption})), "", 0});
    probes.push_back({"EDNS option header cut", withHeader(0x0100, 1, 0, 1, cat({www, typeA, cutOption})), "", 0});
    probes.push_back({"EDNS option that fits", withHeader(0x0100, 1, 0, 1, cat({www, typeA, goodOption})), "", 0});
    // Queries longer than 4096 bytes: a large additional record ahead of the OPT record, and without EDNS.
    for (const std::size_t filler : {4100, 9000}) {
        for (const bool withEdns : {false, true}) {
            // The payload size is set only in the EDNS case, so otherwise the query goes out
            // without an OPT record.
            dnstest::QuerySpec spec{.questions = {{"www.example.lan", 1}}, .filler = filler};
            if (withEdns)
                spec.ednsPayload = 1232;
            probes.push_back({"query of " + std::to_string(filler) + " bytes" + (withEdns ? " with EDNS" : ""),
                              dnstest::buildQuery(spec), "www.example.lan.", 1});
        }
    }
}

std::vector<Probe> battery() {
    std::vector<Probe> probes;
    addNameProbes(probes);
    addHeaderProbes(probes);
    addMalformedProbes(probes);
    return probes;
}

} // namespace

// The order of the steps matters: TolvaneDNS starts first, its SOA is written into the zone files,
// and only then do the peers start and load them. Every probe then goes to all three servers and
// ends up as identical, as one peer, intended or a failure.
TEST(DNSDifferential, AnswersAsNsdOrKnotDo) {
    if (!installed("nsd") || !installed("knotd"))
        GTEST_SKIP() << "nsd and knot come from scripts/install-deps";
    // Declared ahead of the servers so that it outlives them; nsd and knot read their zones from
    // it.
    dnstest::TempDir zones;
    Server tolvane("TolvaneDNS", [](const std::filesystem::path& dir, std::uint16_t port) {
        DNSConfigIO::save(zone(port), dir / "config.json");
        return std::vector<std::string>{TOLVANE_DNS_BINARY, (dir / "config.json").string()};
    });
    ASSERT_TRUE(tolvane.up()) << tolvane.log();
    const auto soa = dnstest::parseReply(
        *dnstest::exchange("127.0.0.1", tolvane.port(), dnstest::buildQuery("example.lan", 6), 2000ms));
    ASSERT_TRUE(soa && soa->answers.size() == 1);
    // Using the SOA as TolvaneDNS sends it, serial included, keeps negative answers, which carry
    // that record, from differing in every case.
    writeZoneFiles(zones.path(), soa->answers[0].data);
    Server nsd("nsd", [&](const std::filesystem::path& dir, std::uint16_t port) {
        return nsdCommand(zones.path(), dir, port);
    });
    ASSERT_TRUE(nsd.up()) << nsd.log();
    Server knot("knot", [&](const std::filesystem::path& dir, std::uint16_t port) {
        return knotCommand(zones.path(), dir, port);
    });
    ASSERT_TRUE(knot.up()) << knot.log();

    const std::vector<Probe> probes = battery();
    int identical = 0; // the answer nsd and knot both give
    int asOnePeer = 0; // nsd and knot differ, and TolvaneDNS answers as one of them
    std::map<std::string, int> intended;
    std::vector<std::string> larger;
    for (const Probe& probe : probes) {
        const auto ask = [&](const Server& server, std::chrono::milliseconds wait) {
            return outcomeOf(dnstest::exchange("127.0.0.1", server.port(), probe.query, wait));
        };
        Outcome t = ask(tolvane, 500ms);
        Outcome n = ask(nsd, 500ms);
        Outcome k = ask(knot, 500ms);
        // Runs only when TolvaneDNS matches neither peer, so shared silence is accepted without
        // the long wait. Servers that did reply keep their first answer.
        if (!(t == n) && !(t == k)) {
            // A slow moment of a shared machine is no difference: ask those that stayed silent once more.
            if (!t.replied)
                t = ask(tolvane, 3000ms);
            if (!n.replied)
                n = ask(nsd, 3000ms);
            if (!k.replied)
                k = ask(knot, 3000ms);
        }
        if (t == n || t == k) {
            // The conditional picks which counter to increment; a match with both peers goes to
            // identical.
            ++(t == n && t == k ? identical : asOnePeer);
            // Only peers whose reply matched count, and the larger of them sets the limit. If only
            // nsd matches with 110 bytes, a reply of 120 is noted even if knot sent 130.
            const std::size_t peerSize = std::max(t == n ? n.size : 0, t == k ? k.size : 0);
            if (t.size > peerSize)
                larger.push_back(probe.label + ": " + std::to_string(t.size) + " bytes, the peer " +
                                 std::to_string(peerSize));
            continue;
        }
        const Intended* reason = nullptr;
        for (const Intended& candidate : kIntended) {
            // A silent peer is skipped, because its default fields, with rcode 0 and no answers,
            // are not a reply to hold against a rule.
            if ((n.replied && candidate.applies(probe, t, n)) || (k.replied && candidate.applies(probe, t, k))) {
                reason = &candidate;
                break;
            }
        }
        if (reason) {
            ++intended[reason->difference];
            continue;
        }
        // This failure does not stop the test, so one run lists every unexplained difference.
        ADD_FAILURE() << probe.label << "\n  TolvaneDNS: " << t.text() << "\n  nsd:        " << n.text()
                      << "\n  knot:       " << k.text();
    }
    // Checked once at the end, with the first case as an example, so that oversized replies don't
    // hide differences in content.
    EXPECT_TRUE(larger.empty()) << "replies larger than the peer's: " << larger.size() << ", first "
                                << (larger.empty() ? "" : larger.front());
    std::string summary;
    for (const auto& [difference, count] : intended)
        summary += "\n  " + std::to_string(count) + " x " + difference;
    std::printf("%zu queries: %d identical to the answer both nsd and knot give; %d where nsd and knot differ, "
                "answered as one of them; intended differences:%s\n",
                probes.size(), identical, asOnePeer, summary.c_str());
    // Keeps the test from passing on a battery that has shrunk to little or nothing.
    EXPECT_GT(probes.size(), 300u);
}
