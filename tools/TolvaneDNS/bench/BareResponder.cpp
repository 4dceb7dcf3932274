// The ceiling of this machine's UDP path for the DNS benchmark: receives datagrams and sends each straight back
// with the response bit set, batched and sent as the DNS server does it (the same reply sender), doing no DNS work.
// Usage: BareResponder PORT
#include "ServingThread.h"
#include "UdpReplySender.h"

#include <arpa/inet.h>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The same batch depth and receive layout as the server: small slots side by side, a rare longer datagram spilling
// into its slot's overflow.
constexpr std::size_t kBatchSize = 128;
constexpr std::size_t kReceiveSize = 65535;
constexpr std::size_t kReceiveHead = 512;

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PORT\n", argv[0]);
        return 2;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::perror("bind");
        return 1;
    }
    const int receiveBuffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);

    static std::array<mmsghdr, kBatchSize> received{};
    static std::array<std::array<iovec, 2>, kBatchSize> receivedIov{};
    static std::array<sockaddr_in, kBatchSize> senders{};
    static std::array<dns::UdpReply, kBatchSize> replies{};
    static dns::UdpReplySender sender;
    const auto head = std::make_unique_for_overwrite<std::uint8_t[]>(kBatchSize * kReceiveHead);
    const auto overflow = std::make_unique_for_overwrite<std::uint8_t[]>(kBatchSize * (kReceiveSize - kReceiveHead));
    for (std::size_t i = 0; i < kBatchSize; ++i) {
        receivedIov[i][0] = {head.get() + i * kReceiveHead, kReceiveHead};
        receivedIov[i][1] = {overflow.get() + i * (kReceiveSize - kReceiveHead), kReceiveSize - kReceiveHead};
        received[i].msg_hdr.msg_iov = receivedIov[i].data();
        received[i].msg_hdr.msg_iovlen = 2;
        received[i].msg_hdr.msg_name = &senders[i];
    }
    dns::askShortTimeSlice(); // as the server's loop asks
    for (;;) {
        for (std::size_t i = 0; i < kBatchSize; ++i)
            received[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        const int count = ::recvmmsg(fd, received.data(), kBatchSize, MSG_WAITFORONE, nullptr);
        if (count <= 0)
            continue;
        unsigned out = 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t size = received[i].msg_len;
            if (size < 12 || size > kReceiveHead)
                continue;
            std::uint8_t* message = head.get() + static_cast<std::size_t>(i) * kReceiveHead;
            message[2] |= 0x80; // a response: the query itself, answered with nothing
            replies[out++] = {message, size, &senders[i], in_addr{htonl(INADDR_ANY)}};
        }
        sender.send(fd, std::span(replies.data(), out));
    }
}
