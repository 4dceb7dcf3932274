// Shared helpers of the DNS tests: query building, a lenient reply reader, UDP, dig and temporary folders.
#pragma once

#include "DNSServiceConfig.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dnstest {

using Bytes = std::vector<std::uint8_t>;

struct QuestionSpec {
    std::string name; // written as given, case kept
    std::uint16_t type = 1;
    std::uint16_t dnsClass = 1;
};

struct QuerySpec {
    std::uint16_t id = 0x1234;
    std::uint16_t flags = 0x0100; // RD
    std::vector<QuestionSpec> questions;
    std::optional<std::uint16_t> ednsPayload;
    std::uint8_t ednsVersion = 0;
    std::size_t filler = 0; // bytes of data of an additional NULL record ahead of the OPT record; 0: none
};

Bytes buildQuery(const QuerySpec& spec);
Bytes buildQuery(const std::string& name, std::uint16_t type, std::uint16_t dnsClass = 1);
// Name in wire form, labels as given.
Bytes wire(const std::string& name);

struct Record {
    std::string owner;
    std::uint16_t type = 0;
    std::uint32_t ttl = 0;
    std::string data; // dotted address, name, or the SOA fields joined by spaces
};

struct Reply {
    std::uint16_t id = 0;
    std::uint16_t flags = 0;
    std::vector<std::string> questions; // as echoed
    std::vector<Record> answers;
    std::vector<Record> authority;
    std::vector<Record> additional; // but the OPT record
    std::uint16_t arCount = 0;
    std::optional<std::uint16_t> ednsPayload;
    std::uint8_t extendedRcode = 0;

    std::uint8_t rcode() const { return (flags & 0x0F) | (extendedRcode << 4); }
    std::uint8_t opcode() const { return (flags >> 11) & 0x0F; }
    bool qr() const { return flags & 0x8000; }
    bool aa() const { return flags & 0x0400; }
    bool tc() const { return flags & 0x0200; }
    bool rd() const { return flags & 0x0100; }
    bool ra() const { return flags & 0x0080; }
};

// Reads a whole message, compression included; none when it is not well formed.
std::optional<Reply> parseReply(const Bytes& message);

dns::DNSRecord record(dns::DNSRecordType type, const std::string& name, const std::string& value);
dns::DNSServiceConfig zoneConfig(std::vector<dns::DNSRecord> records, std::vector<std::string> forwarders = {});
// A small zone of every kind: the apex, a name with A and AAAA, a CNAME chain, a name below a subdomain, an
// AAAA-only name and a configured reverse name. Tests add their own records after these.
std::vector<dns::DNSRecord> sampleRecords();

// A UDP port free on every local address right now. It lies below the kernel's ephemeral range, so the client
// sockets of tests running alongside (dig, stub forwarders) cannot take it before the server binds it.
std::uint16_t freeUdpPort();
// Sends one datagram and waits for one reply.
std::optional<Bytes> exchange(const char* address, std::uint16_t port, const Bytes& query,
                              std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

struct DigResult {
    std::string status; // NOERROR, NXDOMAIN, ...
    std::vector<std::string> flags;
    std::vector<std::string> answers;   // "owner ttl class type data" with single spaces
    std::vector<std::string> authority; // same
    // The round trip dig itself measured: unlike a clock around the dig process, it leaves out process start-up.
    int queryTimeMs = -1;
    std::string output;

    bool hasFlag(const std::string& flag) const;
};
bool digAvailable();
// Runs dig against 127.0.0.1 (or the address given) with the extra arguments.
DigResult dig(std::uint16_t port, const std::string& arguments, const std::string& server = "127.0.0.1");

struct CommandResult {
    int exitCode = -1;
    std::string output;
    std::string standardError;
};
// Runs a shell command (no single quotes in it) with a time limit, collecting its output and error apart.
CommandResult run(const std::string& command, std::chrono::seconds limit = std::chrono::seconds(20));

// A program started in the background, its output sent to a file; ended (SIGTERM, then waited for) with the object.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool running();

private:
    int m_pid = -1;
    bool m_exited = false;
};

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace dnstest
