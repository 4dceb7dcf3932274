#include "DNSServer.h"
#include "RelayPlaces.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace dns;
using namespace std::chrono_literals;
using dns::RelayPlaces;
using dnstest::Bytes;
using Clock = std::chrono::steady_clock;

namespace {

int boundSocket(const char* address, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address, &sa.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Runs a server on its own thread for the life of the object.
class RunningServer {
public:
    explicit RunningServer(DNSServiceConfig config, DNSServerOptions options = {})
        : m_server(std::move(config), options) {
        m_thread = std::thread([this] {
            try {
                m_server.start();
            } catch (const DNSServerError& error) {
                m_failure = error.what();
            }
        });
        // Wait until it answers.
        const std::string& listen = m_server.config().listenAddress;
        const std::string address = listen.empty() || listen == "0.0.0.0" ? "127.0.0.1" : listen;
        for (int i = 0; i < 200; ++i) {
            if (dnstest::exchange(address.c_str(), port(), dnstest::buildQuery("example.lan", 6), 20ms))
                return;
        }
        ADD_FAILURE() << "server did not come up: " << m_failure;
    }
    ~RunningServer() {
        m_server.stop();
        m_thread.join();
    }
    std::uint16_t port() const { return m_server.config().listenPort; }
    // Why start() ended early, if it did.
    std::string failure() const { return m_failure; }

private:
    DNSServer m_server;
    std::thread m_thread;
    std::string m_failure;
};

DNSServiceConfig configOn(std::uint16_t port, std::vector<std::string> forwarders = {}) {
    auto config = dnstest::zoneConfig({dnstest::record(DNSRecordType::a, "www", "10.0.0.7")}, std::move(forwarders));
    config.listenPort = port;
    return config;
}

// A stand-in upstream server on a loopback address.
class FakeUpstream {
public:
    // slow: answers at once, but never a name whose first label begins with "slow".
    // holding: keeps every query until release(), then answers them all, well or with a server failure.
    enum class Mode { silent, spoofing, good, oversized, miscounted, refusing, failing, slow, holding };

    FakeUpstream(const char* address, std::uint16_t port, Mode mode) : m_address(address), m_mode(mode) {
        m_fd = boundSocket(address, port);
        EXPECT_GE(m_fd, 0) << "cannot bind " << address;
        m_thread = std::thread([this] { loop(); });
    }
    ~FakeUpstream() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    int queries() const { return m_queries; }
    std::uint16_t lastId() const { return m_lastId; }
    void release(bool answer) { m_release = answer ? 1 : 2; }
    // What the good upstream sends, with the id it was asked under.
    static Bytes goodReply(const Bytes& query) {
        Bytes reply = query;
        reply[2] = 0x81;
        reply[3] = 0x80;
        reply[7] = 1;  // one answer
        reply[11] = 0; // no additional records
        // Cut any OPT record off: the answer follows the question.
        std::size_t end = 12;
        while (reply[end] != 0)
            end += reply[end] + 1;
        reply.resize(end + 5);
        const Bytes answer = {0xC0, 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 203, 0, 113, 9};
        reply.insert(reply.end(), answer.begin(), answer.end());
        return reply;
    }
    // 300 answers, and an OPT record for a query with one: 4,842 bytes for www.other.org.
    static Bytes oversizedReply(const Bytes& query) {
        Bytes reply = goodReply(query);
        reply[6] = 300 >> 8;
        reply[7] = 300 & 0xFF;
        for (int i = 1; i < 300; ++i) {
            const Bytes answer = {0xC0,           12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 203, 0, std::uint8_t(i >> 8),
                                  std::uint8_t(i)};
            reply.insert(reply.end(), answer.begin(), answer.end());
        }
        if (query[11] != 0) {
            const Bytes opt = {0, 0, 41, 0x10, 0x00, 0, 0, 0, 0, 0, 0};
            reply.insert(reply.end(), opt.begin(), opt.end());
            reply[11] = 1;
        }
        return reply;
    }

private:
    void loop() {
        Bytes buffer(4096);
        std::vector<std::pair<sockaddr_in, Bytes>> held;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            const bool ready = ::poll(&p, 1, 10) == 1;
            if (m_release != 0) {
                for (const auto& [from, query] : held) {
                    Bytes reply = FakeUpstream::goodReply(query);
                    if (m_release == 2) {
                        reply[3] = 0x82;
                        reply[7] = 0;
                        reply.resize(reply.size() - 16);
                    }
                    ::sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from),
                             sizeof from);
                }
                held.clear();
            }
            if (!ready)
                continue;
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n =
                ::recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 12)
                continue;
            const Bytes query(buffer.begin(), buffer.begin() + n);
            ++m_queries;
            m_lastId = static_cast<std::uint16_t>(query[0] << 8 | query[1]);
            const auto send = [&](int fd, Bytes reply) {
                ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
            };
            const auto slowName = [&] {
                std::string label(query.begin() + 13, query.begin() + 13 + std::min<std::size_t>(query[12], 4));
                std::transform(label.begin(), label.end(), label.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                return label == "slow";
            };
            if (m_mode == Mode::holding) {
                held.emplace_back(from, query);
            } else if (m_mode == Mode::good || (m_mode == Mode::slow && !slowName())) {
                send(m_fd, goodReply(query));
            } else if (m_mode == Mode::oversized) {
                send(m_fd, oversizedReply(query));
            } else if (m_mode == Mode::refusing || m_mode == Mode::failing) {
                Bytes reply = goodReply(query);
                reply[3] = m_mode == Mode::refusing ? 0x85 : 0x82;
                reply[7] = 0;
                reply.resize(reply.size() - 16);
                send(m_fd, reply);
            } else if (m_mode == Mode::miscounted) {
                Bytes reply = goodReply(query);
                reply[7] = 2; // two answers announced, one sent
                send(m_fd, reply);
            } else if (m_mode == Mode::spoofing) {
                Bytes wrongId = goodReply(query);
                wrongId[1] ^= 0x5A;
                send(m_fd, wrongId);
                Bytes notAResponse = goodReply(query);
                notAResponse[2] &= 0x7F;
                send(m_fd, notAResponse);
                Bytes otherQuestion = goodReply(query);
                otherQuestion[13] ^= 0x01;
                send(m_fd, otherQuestion);
                const int other = ::socket(AF_INET, SOCK_DGRAM, 0); // right bytes, wrong source port
                send(other, goodReply(query));
                ::close(other);
            }
        }
    }

    std::string m_address;
    Mode m_mode;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_queries{0};
    std::atomic<std::uint16_t> m_lastId{0};
    std::atomic<int> m_release{0}; // 1: answer, 2: fail
    std::thread m_thread;
};

struct Upstreams {
    std::uint16_t port = dnstest::freeUdpPort(); // free on every address: the three upstreams' too
    DNSServerOptions options{port};
};

} // namespace

TEST(DNSServer, SetUpErrors) {
    const std::uint16_t port = dnstest::freeUdpPort();
    for (const char* address : {"::1", " 127.0.0.1", "127.0.0.1 ", "localhost", "127.1"}) {
        auto config = configOn(port);
        config.listenAddress = address;
        try {
            DNSServer(config).start();
            ADD_FAILURE() << "accepted " << address;
        } catch (const DNSServerError& error) {
            EXPECT_EQ(error.kind(), DNSServerError::Kind::invalidAddress);
            EXPECT_EQ(error.errorDescription(), std::string("无效监听地址：") + address);
        }
    }

    auto noZone = configOn(port);
    noZone.domain = " .. ";
    try {
        DNSServer(noZone).start();
        ADD_FAILURE() << "started without a zone";
    } catch (const DNSServerError& error) {
        EXPECT_EQ(error.kind(), DNSServerError::Kind::emptyDomain);
    }

    // A bind failure names the address and port configured, and the reason by the error's name.
    const int holder = boundSocket("127.0.0.1", port);
    ASSERT_GE(holder, 0);
    const std::string where = ":" + std::to_string(port);
    const std::tuple<const char*, int, std::string> binds[] = {
        {"127.0.0.1", EADDRINUSE, "无法绑定 DNS 端口 127.0.0.1" + where + "：端口已被占用（EADDRINUSE）"},
        {"192.0.2.1", EADDRNOTAVAIL, "无法绑定 DNS 端口 192.0.2.1" + where + "：本机没有这个地址（EADDRNOTAVAIL）"},
    };
    for (const auto& [address, errorNumber, description] : binds) {
        auto config = configOn(port);
        config.listenAddress = address;
        try {
            DNSServer(config).start();
            ADD_FAILURE() << "bound " << address;
        } catch (const DNSServerError& error) {
            EXPECT_EQ(error.kind(), DNSServerError::Kind::bindFailed);
            EXPECT_EQ(error.errorNumber(), errorNumber);
            EXPECT_EQ(error.errorDescription(), description);
        }
    }
    ::close(holder);
    EXPECT_EQ(DNSServerError::configMissing().errorDescription(), "缺少配置文件");
}

TEST(DNSServer, ServesAndRefusesASecondInstance) {
    for (const char* address : {"127.0.0.1", "0.0.0.0", ""}) {
        SCOPED_TRACE(address);
        auto config = configOn(dnstest::freeUdpPort());
        config.listenAddress = address;
        RunningServer server(config);
        const auto reply = dnstest::exchange("127.0.0.1", server.port(), dnstest::buildQuery("www.example.lan", 1));
        ASSERT_TRUE(reply);
        const auto parsed = dnstest::parseReply(*reply);
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->answers.size(), 1u);
        EXPECT_EQ(parsed->answers[0].data, "10.0.0.7");

        try {
            DNSServer(configOn(server.port())).start();
            ADD_FAILURE() << "a second server shared the port";
        } catch (const DNSServerError& error) {
            EXPECT_EQ(error.errorNumber(), EADDRINUSE);
        }
    }
}

TEST(DNSServer, EveryClientOfABurstGetsItsOwnAnswers) {
    // Each client asks its own name, so an answer sent to the wrong client or with another's question shows.
    std::vector<DNSRecord> records;
    for (int c = 0; c < 4; ++c)
        records.push_back(
            dnstest::record(DNSRecordType::a, "host" + std::to_string(c), "10.0.0." + std::to_string(c + 1)));
    auto config = dnstest::zoneConfig(records);
    config.listenPort = dnstest::freeUdpPort();
    RunningServer server(config);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.port());
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    constexpr int kClients = 4;
    constexpr int kQueries = 60; // per client, interleaved so that batches mix the clients
    int clients[kClients];
    for (int& fd : clients) {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int buffer = 1 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    for (int q = 0; q < kQueries; ++q) {
        for (int c = 0; c < kClients; ++c) {
            dnstest::QuerySpec spec{.id = std::uint16_t(c << 8 | q),
                                    .questions = {{"host" + std::to_string(c) + ".example.lan", 1}}};
            if (c == kClients - 1) {
                // Longer than most queries, with its OPT record far in, so a batch mixes the two sizes.
                spec.ednsPayload = 1232;
                spec.filler = 700;
            }
            const Bytes query = dnstest::buildQuery(spec);
            ::sendto(clients[c], query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }
    for (int c = 0; c < kClients; ++c) {
        SCOPED_TRACE(c);
        std::vector<bool> seen(kQueries, false);
        Bytes buffer(4096);
        for (int received = 0; received < kQueries; ++received) {
            pollfd waiting{clients[c], POLLIN, 0};
            if (::poll(&waiting, 1, 2000) <= 0)
                break;
            const ssize_t n = ::recv(clients[c], buffer.data(), buffer.size(), 0);
            ASSERT_GT(n, 0);
            const auto reply = dnstest::parseReply(Bytes(buffer.begin(), buffer.begin() + n));
            ASSERT_TRUE(reply);
            ASSERT_EQ(reply->id >> 8, c);
            ASSERT_LT(reply->id & 0xFF, kQueries);
            EXPECT_FALSE(seen[reply->id & 0xFF]) << "answered twice";
            seen[reply->id & 0xFF] = true;
            ASSERT_EQ(reply->answers.size(), 1u);
            EXPECT_EQ(reply->answers[0].data, "10.0.0." + std::to_string(c + 1));
            EXPECT_EQ(reply->ednsPayload.has_value(), c == kClients - 1);
        }
        // Loopback drops nothing with these buffers, so every query has its answer.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kQueries);
        ::close(clients[c]);
    }
}

// Up to the largest UDP datagram, a query is read whole: its OPT record after a large additional record still counts.
TEST(DNSServer, ReadsQueriesOfAnyUdpSize) {
    RunningServer server(configOn(dnstest::freeUdpPort()));
    for (const std::size_t filler : {4000, 9000, 65000}) {
        SCOPED_TRACE(filler);
        const Bytes query =
            dnstest::buildQuery({.questions = {{"www.example.lan", 1}}, .ednsPayload = 1232, .filler = filler});
        ASSERT_GT(query.size(), filler);
        const auto reply = dnstest::exchange("127.0.0.1", server.port(), query);
        ASSERT_TRUE(reply);
        const auto parsed = dnstest::parseReply(*reply);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->rcode(), 0);
        ASSERT_EQ(parsed->answers.size(), 1u);
        EXPECT_EQ(parsed->ednsPayload, 1232);
    }
}

TEST(DNSServer, SurvivesAFloodOfRandomAndMutatedDatagrams) {
    const int silent = boundSocket("127.0.0.1", 0);
    sockaddr_in silentAddress{};
    socklen_t size = sizeof silentAddress;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&silentAddress), &size);
    RunningServer server(configOn(dnstest::freeUdpPort(), {"127.0.0.1"}),
                         DNSServerOptions{ntohs(silentAddress.sin_port), 20ms});

    const Bytes seeds[] = {
        dnstest::buildQuery("www.example.lan", 1),
        dnstest::buildQuery({.questions = {{"WWW.example.lan", 28}, {"x.other.org", 1}}, .ednsPayload = 1232}),
        dnstest::buildQuery("www.other.org", 1),
        dnstest::buildQuery("5.0.0.10.in-addr.arpa", 12),
    };
    std::mt19937 random(20240611);
    const int client = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.port());
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    Bytes datagram;
    Bytes sink(65535);
    for (int i = 0; i < 100000; ++i) {
        if (i % 3 == 0) {
            datagram.resize(random() % 600);
            for (auto& byte : datagram)
                byte = static_cast<std::uint8_t>(random());
        } else {
            datagram = seeds[random() % std::size(seeds)];
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int f = 0; f < flips; ++f)
                datagram[random() % datagram.size()] = static_cast<std::uint8_t>(random());
            if (random() % 8 == 0)
                datagram.resize(random() % (datagram.size() + 1));
        }
        while (::sendto(client, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0 &&
               errno == EAGAIN)
            std::this_thread::yield();
        while (::recv(client, sink.data(), sink.size(), 0) > 0) {
        }
    }
    ::close(client);
    ::close(silent);

    // Like any client after a flood, ask again if the first query was dropped with the backlog.
    std::optional<Bytes> reply;
    for (int attempt = 0; attempt < 3 && !reply; ++attempt)
        reply = dnstest::exchange("127.0.0.1", server.port(), dnstest::buildQuery("www.example.lan", 1), 2s);
    ASSERT_TRUE(reply) << "the server stopped answering: " << server.failure();
    EXPECT_EQ(dnstest::parseReply(*reply)->answers.size(), 1u);
}

TEST(DNSServer, ForwardsToTheFirstGenuineReply) {
    Upstreams upstreams;
    FakeUpstream good("127.0.0.4", upstreams.port, FakeUpstream::Mode::good);
    RunningServer server(configOn(dnstest::freeUdpPort(), {"127.0.0.4"}), upstreams.options);

    const Bytes query = dnstest::buildQuery({.id = 0x1234, .questions = {{"www.other.org", 1}}});
    const auto reply = dnstest::exchange("127.0.0.1", server.port(), query);
    ASSERT_TRUE(reply);
    EXPECT_EQ(good.queries(), 1);
    EXPECT_NE(good.lastId(), 0x1234) << "the upstream sees a fresh id";
    EXPECT_EQ(*reply, FakeUpstream::goodReply(query)) << "relayed byte for byte under the client's id";
}

TEST(DNSServer, TriesForwardersInTurnWithoutHoldingLocalAnswers) {
    Upstreams upstreams;
    FakeUpstream silent("127.0.0.2", upstreams.port, FakeUpstream::Mode::silent);
    FakeUpstream spoofing("127.0.0.3", upstreams.port, FakeUpstream::Mode::spoofing);
    FakeUpstream good("127.0.0.4", upstreams.port, FakeUpstream::Mode::good);
    RunningServer server(configOn(dnstest::freeUdpPort(), {"not-an-address", "127.0.0.2", "127.0.0.3", "127.0.0.4"}),
                         upstreams.options);

    const int client = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.port());
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    const Bytes forwarded = dnstest::buildQuery({.id = 1, .questions = {{"www.other.org", 1}}});
    const Bytes local = dnstest::buildQuery({.id = 2, .questions = {{"www.example.lan", 1}}});
    const auto started = Clock::now();
    ::sendto(client, forwarded.data(), forwarded.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::sendto(client, local.data(), local.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::vector<std::uint16_t> order;
    Bytes buffer(65535);
    for (int i = 0; i < 2; ++i) {
        pollfd p{client, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 6000), 1);
        const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
        ASSERT_GE(n, 12);
        order.push_back(static_cast<std::uint16_t>(buffer[0] << 8 | buffer[1]));
        if (order.back() == 1) {
            const Bytes reply(buffer.begin(), buffer.begin() + n);
            EXPECT_EQ(reply, FakeUpstream::goodReply(forwarded));
        }
    }
    const auto elapsed = Clock::now() - started;
    ::close(client);
    EXPECT_EQ(order, (std::vector<std::uint16_t>{2, 1})) << "the local answer does not wait for forwarding";
    EXPECT_GE(elapsed, 2300ms) << "1.2 seconds for each of the silent and the spoofing forwarder";
    EXPECT_LT(elapsed, 4000ms);
    EXPECT_EQ(silent.queries(), 1);
    EXPECT_EQ(spoofing.queries(), 1);
    EXPECT_EQ(good.queries(), 1);
}

TEST(DNSServer, ServerFailureWhenEveryForwarderIsSilent) {
    if (!dnstest::digAvailable())
        GTEST_SKIP() << "dig is not installed";
    Upstreams upstreams;
    FakeUpstream first("127.0.0.2", upstreams.port, FakeUpstream::Mode::silent);
    FakeUpstream second("127.0.0.3", upstreams.port, FakeUpstream::Mode::silent);
    RunningServer server(configOn(dnstest::freeUdpPort(), {"127.0.0.2", "127.0.0.3"}), upstreams.options);

    const auto result = dnstest::dig(server.port(), "www.other.org A");
    EXPECT_EQ(result.status, "SERVFAIL");
    EXPECT_TRUE(result.hasFlag("ra"));
    EXPECT_FALSE(result.hasFlag("aa"));
    EXPECT_GE(result.queryTimeMs, 2300) << "1.2 seconds for each silent forwarder";
    EXPECT_LT(result.queryTimeMs, 4500);
}

TEST(DNSServer, RelaysWholeRepliesCutToWhatTheClientTakes) {
    Upstreams upstreams;
    FakeUpstream oversized("127.0.0.4", upstreams.port, FakeUpstream::Mode::oversized);
    FakeUpstream miscounted("127.0.0.5", upstreams.port, FakeUpstream::Mode::miscounted);
    FakeUpstream good("127.0.0.6", upstreams.port, FakeUpstream::Mode::good);
    FakeUpstream refusing("127.0.0.7", upstreams.port, FakeUpstream::Mode::refusing);
    FakeUpstream failing("127.0.0.8", upstreams.port, FakeUpstream::Mode::failing);
    struct Case {
        const char* label;
        std::vector<std::string> forwarders;
        std::optional<std::uint16_t> ednsPayload;
        std::uint8_t rcode;
        std::size_t answers; // whole records that fit: (limit - 31 bytes of header and question - OPT) / 16
        bool truncated;
    };
    const Case cases[] = {
        {"4,842 bytes to a client without EDNS", {"127.0.0.4"}, std::nullopt, 0, (512 - 31) / 16, true},
        {"4,842 bytes to a client that takes 1,232", {"127.0.0.4"}, 1232, 0, (1232 - 31 - 11) / 16, true},
        // Relayed replies stay within what this server sends itself, whatever the client offers.
        {"4,842 bytes to a client that offers 65,535", {"127.0.0.4"}, 65535, 0, (1232 - 31 - 11) / 16, true},
        {"counts that do not match the bytes", {"127.0.0.5"}, std::nullopt, DNSRcode::servFail, 0, false},
        {"counts that do not match, then a good forwarder", {"127.0.0.5", "127.0.0.6"}, std::nullopt, 0, 1, false},
        {"a refusing forwarder, then a good one", {"127.0.0.7", "127.0.0.6"}, std::nullopt, 0, 1, false},
        {"a failing forwarder, then a good one", {"127.0.0.8", "127.0.0.6"}, std::nullopt, 0, 1, false},
        {"forwarders that refuse or fail", {"127.0.0.7", "127.0.0.8"}, std::nullopt, DNSRcode::servFail, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunningServer server(configOn(dnstest::freeUdpPort(), c.forwarders), upstreams.options);
        const Bytes query =
            dnstest::buildQuery({.id = 0x4242, .questions = {{"www.other.org", 1}}, .ednsPayload = c.ednsPayload});
        const auto reply = dnstest::exchange("127.0.0.1", server.port(), query);
        ASSERT_TRUE(reply);
        EXPECT_LE(reply->size(), std::clamp<std::size_t>(c.ednsPayload.value_or(512), 512, 1232));
        const auto parsed = dnstest::parseReply(*reply);
        ASSERT_TRUE(parsed) << "counts match the records sent";
        EXPECT_EQ(parsed->id, 0x4242);
        EXPECT_EQ(parsed->rcode(), c.rcode);
        EXPECT_EQ(parsed->answers.size(), c.answers);
        EXPECT_EQ(parsed->tc(), c.truncated);
        if (c.rcode == 0) {
            EXPECT_EQ(parsed->ednsPayload.has_value(), c.ednsPayload.has_value()) << "the OPT record stays";
        }
    }
}

// Counts the UDP datagrams to or from some ports on the loopback interface, each once (not as both sent and
// received), from its creation on. Needs the right to open a packet socket.
class LoopbackDatagrams {
public:
    explicit LoopbackDatagrams(std::vector<std::uint16_t> ports) : m_ports(std::move(ports)) {
        m_fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK, htons(ETH_P_IP));
        if (m_fd < 0)
            return;
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_protocol = htons(ETH_P_IP);
        address.sll_ifindex = static_cast<int>(::if_nametoindex("lo"));
        const int buffer = 8 << 20;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LoopbackDatagrams() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool available() const { return m_fd >= 0; }
    // Datagrams seen so far, after the traffic has had `settle` to die down.
    int count(std::chrono::milliseconds settle) {
        std::this_thread::sleep_for(settle);
        std::uint8_t packet[2048];
        for (;;) {
            sockaddr_ll from{};
            socklen_t size = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 0)
                return m_counted;
            const std::size_t header = (packet[0] & 0x0F) * 4;
            if (from.sll_pkttype == PACKET_OUTGOING || n < static_cast<ssize_t>(header + 8) || packet[9] != IPPROTO_UDP)
                continue;
            const std::uint16_t source = packet[header] << 8 | packet[header + 1];
            const std::uint16_t destination = packet[header + 2] << 8 | packet[header + 3];
            m_counted += std::any_of(m_ports.begin(), m_ports.end(),
                                     [&](std::uint16_t port) { return source == port || destination == port; });
        }
    }

private:
    std::vector<std::uint16_t> m_ports;
    int m_fd = -1;
    int m_counted = 0;
};

std::optional<dnstest::Reply> askFrom(const char* client, const char* server, std::uint16_t port, const Bytes& query) {
    const int fd = boundSocket(client, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, server, &to.sin_addr);
    ::sendto(fd, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    pollfd p{fd, POLLIN, 0};
    Bytes buffer(4096);
    const ssize_t n = ::poll(&p, 1, 5000) == 1 ? ::recv(fd, buffer.data(), buffer.size(), 0) : -1;
    ::close(fd);
    if (n < 0)
        return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return dnstest::parseReply(buffer);
}

// Two servers that forward to each other. A query relayed from one comes back to it as a new query, and would go
// round until both tables fill; each server must see its own question in what comes back and end the loop.
TEST(DNSServer, ForwardingLoopsEndWithinAFewDatagrams) {
    struct Case {
        const char* label;
        const char* listen; // both servers'
        bool upstream;      // the first server also has a real upstream, so outside names have an answer
    };
    const Case cases[] = {
        // Each upstream query leaves from the server's own address, which the other has as its forwarder.
        {"each on its own address", nullptr, true},
        // Both on every address of the host, on two ports: the queries each relays leave from 127.0.0.1, which
        // neither has as a forwarder, so only the question it has out itself tells a server what came back.
        // (No upstream here: it would need the second server's port on another address.)
        {"both on every address", "0.0.0.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::uint16_t firstPort = dnstest::freeUdpPort();
        const std::uint16_t secondPort = c.listen ? dnstest::freeUdpPort() : firstPort;
        LoopbackDatagrams datagrams({firstPort, secondPort});
        if (!datagrams.available())
            GTEST_SKIP() << "counting datagrams needs a packet socket (root)";
        std::optional<FakeUpstream> upstream;
        if (c.upstream)
            upstream.emplace("127.0.0.4", secondPort, FakeUpstream::Mode::good);
        auto firstConfig = configOn(firstPort, {"127.0.0.3"});
        if (c.upstream)
            firstConfig.forwarders.push_back("127.0.0.4");
        firstConfig.listenAddress = c.listen ? c.listen : "127.0.0.2";
        auto secondConfig = configOn(secondPort, {"127.0.0.2"});
        secondConfig.listenAddress = c.listen ? c.listen : "127.0.0.3";
        RunningServer first(firstConfig, DNSServerOptions{secondPort, 300ms});
        RunningServer second(secondConfig, DNSServerOptions{firstPort, 300ms});
        const int before = datagrams.count(0ms);
        const std::uint8_t rcode = c.upstream ? DNSRcode::noError : DNSRcode::servFail;
        const std::size_t answers = c.upstream ? 1 : 0;

        const auto reply = askFrom("127.0.0.1", "127.0.0.2", firstPort, dnstest::buildQuery("www.other.org", 1));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->rcode(), rcode);
        EXPECT_EQ(reply->answers.size(), answers);
        // Query, the two servers' relays, the upstream's round trip and the reply; at most one more round trip
        // between the servers to settle the question that came back.
        const int one = datagrams.count(1000ms) - before;
        EXPECT_LE(one, 8) << "datagrams for one outside query";

        // A client that asks many outside names at once holds only its network's share of the relayed questions; a
        // client of another network is answered meanwhile.
        const int flooding = boundSocket("127.0.0.1", 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(firstPort);
        inet_pton(AF_INET, "127.0.0.2", &to.sin_addr);
        for (int i = 0; i < 200; ++i) {
            const Bytes query = dnstest::buildQuery("host" + std::to_string(i) + ".other.org", 1);
            ::sendto(flooding, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
        const auto other = askFrom("127.0.9.5", "127.0.0.2", firstPort, dnstest::buildQuery("mail.other.org", 1));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->rcode(), rcode);
        EXPECT_EQ(other->answers.size(), answers);
        int replies = 0;
        for (Bytes buffer(4096);; ++replies) {
            pollfd p{flooding, POLLIN, 0};
            if (::poll(&p, 1, 2000) != 1 || ::recv(flooding, buffer.data(), buffer.size(), 0) < 12)
                break;
        }
        ::close(flooding);
        EXPECT_EQ(replies, 200) << "every query has one reply, an answer or a server failure";
        EXPECT_LE(datagrams.count(1000ms) - before - one, 201 * 8);
    }
}

// One client asking many outside names while the first forwarder is silent holds only its network's share of the
// questions relayed; a client of another network still gets a place and its answer.
TEST(DNSServer, OneClientCannotFillTheRelayTable) {
    Upstreams upstreams;
    FakeUpstream silent("127.0.0.2", upstreams.port, FakeUpstream::Mode::silent);
    FakeUpstream good("127.0.0.4", upstreams.port, FakeUpstream::Mode::good);
    RunningServer server(configOn(dnstest::freeUdpPort(), {"127.0.0.2", "127.0.0.4"}),
                         DNSServerOptions{upstreams.port, 300ms});
    const int flooding = boundSocket("127.0.0.1", 0);
    const int buffer = 1 << 20;
    ::setsockopt(flooding, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.port());
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    constexpr int kQueries = 600; // more than the whole table holds
    for (int i = 0; i < kQueries; ++i) {
        const Bytes query = dnstest::buildQuery("host" + std::to_string(i) + ".other.org", 1);
        ::sendto(flooding, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    const auto other = askFrom("127.0.9.5", "127.0.0.1", server.port(), dnstest::buildQuery("mail.other.org", 1));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->rcode(), 0);
    EXPECT_EQ(other->answers.size(), 1u);
    int replies = 0;
    for (Bytes reply(4096);; ++replies) {
        pollfd p{flooding, POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1 || ::recv(flooding, reply.data(), reply.size(), 0) < 12)
            break;
    }
    ::close(flooding);
    EXPECT_EQ(replies, kQueries) << "each query answered or failed at once, none dropped";
}

// Many source addresses (local or spoofed) flood the relay while the first forwarder is silent. Places are shared by
// network, and a network holding none is served ahead of the one holding most, so a client of a network that took
// no part still gets its forwarded answer. Each flooding query gets one reply of at most 512 bytes: no amplification.
TEST(DNSServer, AFloodFromManyAddressesCannotKeepAnotherNetworkOut) {
    struct Case {
        const char* label;
        int networks;
        int addressesPerNetwork;
        int queriesPerAddress;
    };
    const Case cases[] = {
        {"64 addresses in four /24s", 4, 16, 10},
        {"ten /24s, enough to fill every place", 10, 8, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Upstreams upstreams;
        FakeUpstream silent("127.0.0.2", upstreams.port, FakeUpstream::Mode::silent);
        FakeUpstream good("127.0.0.4", upstreams.port, FakeUpstream::Mode::good);
        RunningServer server(configOn(dnstest::freeUdpPort(), {"127.0.0.2", "127.0.0.4"}),
                             DNSServerOptions{upstreams.port, 500ms});
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(server.port());
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        std::vector<int> flooding;
        for (int n = 0; n < c.networks; ++n) {
            for (int a = 0; a < c.addressesPerNetwork; ++a) {
                const std::string address = "127.0." + std::to_string(10 + n) + "." + std::to_string(1 + a);
                flooding.push_back(boundSocket(address.c_str(), 0));
                ASSERT_GE(flooding.back(), 0) << address;
            }
        }
        int sent = 0;
        for (int q = 0; q < c.queriesPerAddress; ++q) {
            for (const int fd : flooding) {
                const Bytes query = dnstest::buildQuery("flood" + std::to_string(sent++) + ".other.org", 1);
                ::sendto(fd, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
        }
        const auto other = askFrom("127.0.99.5", "127.0.0.1", server.port(), dnstest::buildQuery("mail.other.org", 1));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->rcode(), 0);
        EXPECT_EQ(other->answers.size(), 1u);
        // Every query's reply, then a moment for any reply too many.
        std::vector<int> replies(flooding.size(), 0);
        std::vector<std::size_t> bytes(flooding.size(), 0);
        std::vector<int> relayedPerNetwork(c.networks, 0);
        Bytes reply(4096);
        const auto drain = [&](std::size_t i, int waitMs) {
            pollfd p{flooding[i], POLLIN, 0};
            const ssize_t n = ::poll(&p, 1, waitMs) == 1 ? ::recv(flooding[i], reply.data(), reply.size(), 0) : -1;
            if (n < 12)
                return false;
            ++replies[i];
            bytes[i] += static_cast<std::size_t>(n);
            relayedPerNetwork[i / c.addressesPerNetwork] += (reply[3] & 0x0F) == DNSRcode::noError;
            return true;
        };
        for (std::size_t i = 0; i < flooding.size(); ++i) {
            while (replies[i] < c.queriesPerAddress && drain(i, 3000)) {
            }
        }
        std::this_thread::sleep_for(200ms);
        for (std::size_t i = 0; i < flooding.size(); ++i) {
            while (drain(i, 0)) {
            }
            ::close(flooding[i]);
            EXPECT_EQ(replies[i], c.queriesPerAddress) << "one reply per query, none dropped or doubled";
            EXPECT_LE(bytes[i], std::size_t(c.queriesPerAddress) * 512);
        }
        // A network's addresses share one network's places (an eighth of them), however many addresses it uses.
        for (const int relayed : relayedPerNetwork)
            EXPECT_LE(relayed, 64);
    }
}

// Waits for a condition as QTRY_VERIFY does: looks often, and gives up only after a long while.
bool eventually(const std::function<bool()>& condition) {
    const auto limit = Clock::now() + 20s;
    while (!condition()) {
        if (Clock::now() > limit)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void sendTo(int fd, std::uint16_t port, const Bytes& query, const char* server = "127.0.0.1") {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, server, &to.sin_addr);
    ::sendto(fd, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// The next datagram on a socket; none when nothing comes within the limit.
std::optional<Bytes> receive(int fd, std::chrono::milliseconds limit = 5000ms) {
    pollfd p{fd, POLLIN, 0};
    Bytes buffer(4096);
    const ssize_t n =
        ::poll(&p, 1, static_cast<int>(limit.count())) == 1 ? ::recv(fd, buffer.data(), buffer.size(), 0) : -1;
    if (n < 12)
        return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

// The replies already waiting on a socket.
int pendingReplies(int fd) {
    int count = 0;
    while (receive(fd, 0ms))
        ++count;
    return count;
}

Bytes slowQuery(int n) {
    return dnstest::buildQuery("slow" + std::to_string(n) + ".other.org", 1);
}

// A forwarder slow on some names holds the relay full; a client on an address that took no part is answered at once.
// One address floods its /24, so only its neighbour's share of that network is left; or one place is held in each of
// 1,000 networks, each as much as the fresh client's, but held longer than the forwarder usually takes to answer.
TEST(DNSServer, AFreshClientIsAnsweredWhileTheRelayIsFull) {
    struct Case {
        const char* label;
        std::vector<std::string> flooding; // an address for each socket
        int queriesEach;
        int held; // places the flood takes
        const char* fresh;
    };
    std::vector<std::string> networks;
    for (int n = 0; n < 1000; ++n)
        networks.push_back("127." + std::to_string(10 + n / 256) + "." + std::to_string(n % 256) + ".1");
    const Case cases[] = {
        {"one address floods its /24; a neighbour asks", {"127.0.0.1"}, 200, RelayPlaces::kPerNetwork, "127.0.0.2"},
        {"one place in each of 1,000 networks; a fresh network asks", networks, 1, RelayPlaces::kPlaces, "127.0.99.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Upstreams upstreams;
        FakeUpstream slow("127.0.0.4", upstreams.port, FakeUpstream::Mode::slow);
        // The slow names stay unanswered for the whole test.
        RunningServer server(configOn(dnstest::freeUdpPort(), {"127.0.0.4"}), DNSServerOptions{upstreams.port, 60s});
        // The forwarder's usual answer time, as the server learns it, is at most five times the slowest of these.
        const int priming = boundSocket("127.0.50.1", 0);
        auto slowest = Clock::duration::zero();
        for (int i = 0; i < 4; ++i) {
            const auto asked = Clock::now();
            sendTo(priming, server.port(), dnstest::buildQuery("prime" + std::to_string(i) + ".other.org", 1));
            ASSERT_TRUE(receive(priming));
            slowest = std::max(slowest, Clock::now() - asked);
        }

        int sent = 0;
        for (const std::string& address : c.flooding) {
            const int fd = boundSocket(address.c_str(), 0);
            ASSERT_GE(fd, 0) << address;
            for (int q = 0; q < c.queriesEach; ++q)
                sendTo(fd, server.port(), slowQuery(sent++));
            ::close(fd);
        }
        // Queries are read in turn: once this is answered, every place the flood takes is taken.
        sendTo(priming, server.port(), dnstest::buildQuery("www.example.lan", 1));
        ASSERT_TRUE(receive(priming));
        ::close(priming);
        const auto flooded = Clock::now();
        EXPECT_TRUE(eventually([&] { return slow.queries() >= 4 + c.held; })) << "the relay is full";
        // An equal's place is taken back only once it has waited longer than usual: let the flood's places age so.
        std::this_thread::sleep_until(flooded +
                                      std::max<Clock::duration>(RelayPlaces::kShortestUsualAnswer, 5 * slowest) + 1ms);

        const auto fresh = askFrom(c.fresh, "127.0.0.1", server.port(), dnstest::buildQuery("mail.other.org", 1));
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->rcode(), DNSRcode::noError);
        EXPECT_EQ(fresh->answers.size(), 1u);
    }
}

// Clients asking one question in different letter case share the one query upstream, and each hears its question as
// it wrote it: a resolver that varies the case (0x20) drops a reply that echoes another's. So in a relayed answer, in
// a server failure, and in the failure of a client whose place another client took back.
TEST(DNSServer, EachClientHearsItsOwnLetterCase) {
    const auto echoes = [](const Bytes& reply, const std::string& name) {
        const Bytes written = dnstest::wire(name);
        return reply.size() >= 12 + written.size() && std::equal(written.begin(), written.end(), reply.begin() + 12);
    };
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "answered" : "failed upstream");
        Upstreams upstreams;
        FakeUpstream holding("127.0.0.4", upstreams.port, FakeUpstream::Mode::holding);
        RunningServer server(configOn(dnstest::freeUdpPort(), {"127.0.0.4"}), DNSServerOptions{upstreams.port, 60s});
        const std::string names[] = {"WwW.OtHeR.oRg", "wWw.oThEr.OrG"};
        const int clients[] = {boundSocket("127.0.0.1", 0), boundSocket("127.0.7.1", 0)};
        sendTo(clients[0], server.port(), dnstest::buildQuery({.id = 1, .questions = {{names[0], 1}}}));
        ASSERT_TRUE(eventually([&] { return holding.queries() == 1; }));
        sendTo(clients[1], server.port(), dnstest::buildQuery({.id = 2, .questions = {{names[1], 1}}}));
        // Read in turn: once this is answered, the second client waits on the question too.
        sendTo(clients[1], server.port(), dnstest::buildQuery({.id = 3, .questions = {{"www.example.lan", 1}}}));
        const auto local = receive(clients[1]);
        ASSERT_TRUE(local);
        EXPECT_EQ(dnstest::parseReply(*local)->id, 3);
        holding.release(answer);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(names[i]);
            const auto reply = receive(clients[i]);
            ASSERT_TRUE(reply);
            EXPECT_TRUE(echoes(*reply, names[i])) << "its own letter case";
            const auto parsed = dnstest::parseReply(*reply);
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed->id, i + 1);
            EXPECT_EQ(parsed->rcode(), answer ? DNSRcode::noError : DNSRcode::servFail);
            EXPECT_EQ(parsed->answers.size(), answer ? 1u : 0u);
            ::close(clients[i]);
        }
        EXPECT_EQ(holding.queries(), 1) << "one query upstream for both";
    }

    // A client of another network asks first; one address then waits on the same question in its own case, and
    // fills its network's share with slow names. A neighbour takes back its oldest place: that question's.
    Upstreams upstreams;
    FakeUpstream slow("127.0.0.4", upstreams.port, FakeUpstream::Mode::slow);
    RunningServer server(configOn(dnstest::freeUdpPort(), {"127.0.0.4"}), DNSServerOptions{upstreams.port, 60s});
    const int first = boundSocket("127.0.7.1", 0);
    const int flooding = boundSocket("127.0.0.1", 0);
    sendTo(first, server.port(), dnstest::buildQuery("SlowShared.other.org", 1));
    ASSERT_TRUE(eventually([&] { return slow.queries() == 1; }));
    sendTo(flooding, server.port(), dnstest::buildQuery("sLOWsHARED.OTHER.ORG", 1));
    for (int i = 1; i < int(RelayPlaces::kPerNetwork); ++i)
        sendTo(flooding, server.port(), slowQuery(i));
    ASSERT_TRUE(eventually([&] { return slow.queries() == int(RelayPlaces::kPerNetwork); }));
    const auto neighbour = askFrom("127.0.0.2", "127.0.0.1", server.port(), dnstest::buildQuery("mail.other.org", 1));
    ASSERT_TRUE(neighbour);
    EXPECT_EQ(neighbour->rcode(), DNSRcode::noError);
    const auto lost = receive(flooding);
    ASSERT_TRUE(lost) << "the place taken back";
    EXPECT_TRUE(echoes(*lost, "sLOWsHARED.OTHER.ORG")) << "its own letter case";
    EXPECT_EQ(dnstest::parseReply(*lost)->rcode(), DNSRcode::servFail);
    EXPECT_EQ(pendingReplies(first), 0) << "the first asker still waits";
    ::close(first);
    ::close(flooding);
}

// Eight networks fill every place, one of them with a question that already has the most waiters allowed. A client
// of a ninth network asking it is turned away before any place is taken back: no flooding client hears anything. Asking
// something else, the same client takes back one place, and only one.
TEST(DNSServer, TooManyWaitersAreRefusedBeforeAnyPlaceIsTakenBack) {
    Upstreams upstreams;
    FakeUpstream slow("127.0.0.4", upstreams.port, FakeUpstream::Mode::slow);
    RunningServer server(configOn(dnstest::freeUdpPort(), {"127.0.0.4"}), DNSServerOptions{upstreams.port, 60s});
    constexpr int kNetworks = RelayPlaces::kPlaces / RelayPlaces::kPerNetwork;
    constexpr int kWaiting = 17; // the one that asked first and sixteen more
    std::vector<int> flooding;
    int sent = 0;
    for (int n = 0; n < kNetworks; ++n) {
        flooding.push_back(boundSocket(("127.0." + std::to_string(20 + n) + ".1").c_str(), 0));
        for (int q = 0; q < int(RelayPlaces::kPerNetwork); ++q) {
            const bool shared = n == 0 && q < kWaiting;
            sendTo(flooding.back(), server.port(),
                   shared ? dnstest::buildQuery({.id = std::uint16_t(q), .questions = {{"slowshared.other.org", 1}}})
                          : slowQuery(sent++));
        }
    }
    ASSERT_TRUE(eventually([&] { return slow.queries() == 1 + sent; })) << "every place held";

    const auto refused =
        askFrom("127.0.99.5", "127.0.0.1", server.port(), dnstest::buildQuery("SlowShared.other.org", 1));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->rcode(), DNSRcode::servFail);
    int heard = 0;
    for (const int fd : flooding)
        heard += pendingReplies(fd);
    EXPECT_EQ(heard, 0) << "no place was taken back for it";

    const auto answered = askFrom("127.0.99.5", "127.0.0.1", server.port(), dnstest::buildQuery("mail.other.org", 1));
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->rcode(), DNSRcode::noError);
    for (const int fd : flooding) {
        heard += pendingReplies(fd);
        ::close(fd);
    }
    EXPECT_EQ(heard, 1) << "one place taken back";
}

TEST(DNSServer, NeverForwardsToItself) {
    const std::uint16_t port = dnstest::freeUdpPort();
    RunningServer server(configOn(port, {"127.0.0.1"}), DNSServerOptions{port});
    const auto reply = dnstest::exchange("127.0.0.1", port, dnstest::buildQuery("www.other.org", 1), 1000ms);
    ASSERT_TRUE(reply);
    EXPECT_EQ(dnstest::parseReply(*reply)->rcode(), DNSRcode::refused);
}

TEST(DNSServer, RepliesFromTheAddressItWasAsked) {
    auto config = configOn(dnstest::freeUdpPort());
    config.listenAddress = "0.0.0.0";
    RunningServer server(config);
    for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
        SCOPED_TRACE(address);
        // An unconnected client, so a reply from any other address would still be read here.
        const int client = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(server.port());
        inet_pton(AF_INET, address, &to.sin_addr);
        const Bytes query = dnstest::buildQuery("www.example.lan", 1);
        ::sendto(client, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{client, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 3000), 1);
        Bytes buffer(4096);
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n =
            ::recvfrom(client, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        ::close(client);
        ASSERT_GE(n, 12);
        char text[INET_ADDRSTRLEN];
        EXPECT_STREQ(inet_ntop(AF_INET, &from.sin_addr, text, sizeof text), address);
        EXPECT_EQ(ntohs(from.sin_port), server.port());
        const auto reply = dnstest::parseReply(Bytes(buffer.begin(), buffer.begin() + n));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->rcode(), 0);
        ASSERT_EQ(reply->answers.size(), 1u);
        EXPECT_EQ(reply->answers[0].data, "10.0.0.7");
    }
}

TEST(DNSServer, ARefusingForwarderIsPassedAtOnce) {
    Upstreams upstreams;
    FakeUpstream good("127.0.0.4", upstreams.port, FakeUpstream::Mode::good);
    // Nothing listens on 127.0.0.2 and 127.0.0.3 at that port: the kernel answers with port unreachable.
    struct Case {
        std::vector<std::string> forwarders;
        std::string status;
    };
    const Case cases[] = {
        {{"127.0.0.2"}, "SERVFAIL"},
        {{"127.0.0.2", "127.0.0.3"}, "SERVFAIL"},
        {{"127.0.0.2", "127.0.0.4"}, "NOERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forwarders.size());
        RunningServer server(configOn(dnstest::freeUdpPort(), c.forwarders), upstreams.options);
        const auto started = Clock::now();
        const auto reply =
            dnstest::exchange("127.0.0.1", server.port(), dnstest::buildQuery("www.other.org", 1), 3000ms);
        const auto elapsed = Clock::now() - started;
        ASSERT_TRUE(reply);
        const auto parsed = dnstest::parseReply(*reply);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->rcode(), c.status == "NOERROR" ? 0 : DNSRcode::servFail);
        // A silent forwarder would hold the query 1.2 seconds each; a refusal costs no waiting.
        EXPECT_LT(elapsed, 1000ms);
    }
}
