/*
 * Passes a mixed batch of replies for three loopback clients to UdpReplySender in one call, then
 * drains each client's socket and compares what came in with what was addressed to it. The
 * datagrams are grouped by size before the comparison.
 */
#include "UdpReplySender.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace dns;

namespace {

// Binds to port 0, so the kernel picks a free port, and getsockname writes that port back into
// `address`, which then serves as the destination of the replies.
int loopbackSocket(sockaddr_in& address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Asks for a receive buffer of 1 MiB, because the whole batch is sent before the first read
    // and has to wait in the sockets.
    const int buffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        ADD_FAILURE() << "no loopback socket";
    return fd;
}

} // namespace

// Replies sent in runs of one size to one client still arrive as the separate datagrams they were, each whole, with
// every client getting exactly its own, in the order they were given within each size.
TEST(UdpReplySender, EveryReplyArrivesWholeAtItsClient) {
    sockaddr_in server{};
    const int serverFd = loopbackSocket(server);
    constexpr int kClients = 3;
    sockaddr_in clients[kClients];
    int clientFds[kClients];
    for (int c = 0; c < kClients; ++c)
        clientFds[c] = loopbackSocket(clients[c]);

    // Interleaved clients and sizes, with long runs of one size, more than the system takes in one segmented send.
    std::vector<std::string> payloads;
    std::vector<int> owner;
    // Each client gets 40 replies. Number 3 goes to client 0 with 54 bytes, number 2 to client 2
    // with 1200, and number 7 to client 1 with 300.
    for (int i = 0; i < 120; ++i) {
        const int c = i % kClients;
        const std::size_t size = i % 7 == 0 ? 300 : (c == 2 ? 1200 : 54);
        std::string payload(size, static_cast<char>('a' + c));
        // 1000 to 1119 always has four digits, so the size stays the same and every payload is
        // unique.
        payload.replace(0, 4, std::to_string(1000 + i));
        payloads.push_back(payload);
        owner.push_back(c);
    }
    // The replies point into `payloads` and `clients`, so they are built once both are complete,
    // and neither may change before send returns.
    std::vector<UdpReply> replies;
    for (std::size_t i = 0; i < payloads.size(); ++i)
        replies.push_back({reinterpret_cast<const std::uint8_t*>(payloads[i].data()), payloads[i].size(),
                           &clients[owner[i]], in_addr{htonl(INADDR_ANY)}});
    UdpReplySender sender;
    sender.send(serverFd, replies);

    for (int c = 0; c < kClients; ++c) {
        SCOPED_TRACE(c);
        // Keyed by size, since order is only promised among replies of one size.
        std::map<std::size_t, std::vector<std::string>> expected, received;
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            if (owner[i] == c)
                expected[payloads[i].size()].push_back(payloads[i]);
        }
        std::size_t count = 0;
        for (const auto& [size, list] : expected)
            count += list.size();
        // Larger than any UDP payload, so replies wrongly joined into one datagram would show up
        // with their full length.
        std::string buffer(65536, '\0');
        for (std::size_t got = 0; got < count; ++got) {
            pollfd waiting{clientFds[c], POLLIN, 0};
            // The time limit turns a lost reply into a failure instead of a hang.
            ASSERT_GT(::poll(&waiting, 1, 5000), 0) << "missing replies";
            const ssize_t n = ::recv(clientFds[c], buffer.data(), buffer.size(), 0);
            ASSERT_GT(n, 0);
            received[static_cast<std::size_t>(n)].push_back(buffer.substr(0, static_cast<std::size_t>(n)));
        }
        EXPECT_EQ(received, expected);
        ::close(clientFds[c]);
    }
    ::close(serverFd);
}
