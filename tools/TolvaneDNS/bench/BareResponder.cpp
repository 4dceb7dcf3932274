// The ceiling of this machine's UDP path for the DNS benchmark: receives datagrams and sends each a reply, batched and
// sent as the DNS server does it (the same reply sender), doing no DNS work. With a file of recorded replies it sends
// the very datagrams the DNS server sent for the same queries (found by the query's bytes after its header, the
// query's ID kept); without one, or for a query not recorded, it sends the query back with the response bit set.
// Usage: BareResponder PORT [REPLIES]
#include "RecordIndex.h"
#include "ServingThread.h"
#include "UdpReplySender.h"

#include <arpa/inet.h>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The same batch depth and receive layout as the server: small slots side by side, a rare longer datagram spilling
// into its slot's overflow.
constexpr std::size_t kBatchSize = 128;
constexpr std::size_t kReceiveSize = 65535;
constexpr std::size_t kReceiveHead = 512;

// Recorded replies by the bytes of the query that follow its header: a file of pairs, each a 16-bit big-endian
// length and that many bytes, the query's tail and then the reply.
class Replies {
public:
    bool load(const char* path) {
        std::ifstream file(path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(file), {});
        std::vector<std::pair<std::string_view, std::string_view>> pairs;
        std::size_t at = 0;
        while (at < m_bytes.size()) {
            std::string_view parts[2];
            for (std::string_view& part : parts) {
                if (at + 2 > m_bytes.size())
                    return false;
                const auto high = static_cast<std::uint8_t>(m_bytes[at]), low = static_cast<std::uint8_t>(m_bytes[at + 1]);
                const std::size_t size = std::size_t{high} << 8 | low;
                if (at + 2 + size > m_bytes.size())
                    return false;
                part = std::string_view(m_bytes).substr(at + 2, size);
                at += 2 + size;
            }
            pairs.emplace_back(parts[0], parts[1]);
        }
        std::size_t slots = 16;
        while (slots < pairs.size() * 2)
            slots *= 2;
        m_slots.assign(slots, {});
        for (const auto& [key, reply] : pairs) {
            std::size_t slot = hash(key) & (slots - 1);
            while (!m_slots[slot].key.empty())
                slot = (slot + 1) & (slots - 1);
            m_slots[slot] = {key, reply};
        }
        return !pairs.empty();
    }
    // The reply recorded for a query's tail, or an empty view.
    std::string_view find(std::string_view key) const {
        if (m_slots.empty())
            return {};
        for (std::size_t slot = hash(key) & (m_slots.size() - 1);; slot = (slot + 1) & (m_slots.size() - 1)) {
            const Slot& at = m_slots[slot];
            if (at.key.empty() || at.key == key)
                return at.reply;
        }
    }

private:
    struct Slot {
        std::string_view key, reply;
    };
    // The index's own hash, eight bytes a step: the ceiling's one lookup should cost as little as a lookup can.
    static std::size_t hash(std::string_view key) { return static_cast<std::size_t>(dns::RecordIndex::hash(key)); }
    std::string m_bytes;
    std::vector<Slot> m_slots;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s PORT [REPLIES]\n", argv[0]);
        return 2;
    }
    static Replies recorded;
    if (argc == 3 && !recorded.load(argv[2])) {
        std::fprintf(stderr, "%s: no recorded replies in %s\n", argv[0], argv[2]);
        return 1;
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
            std::size_t replySize = size;
            const std::string_view reply = recorded.find({reinterpret_cast<const char*>(message) + 12, size - 12});
            if (!reply.empty() && reply.size() <= kReceiveHead) {
                std::memcpy(message + 2, reply.data() + 2, reply.size() - 2); // the query's own ID stays
                replySize = reply.size();
            } else {
                message[2] |= 0x80; // a response: the query itself, answered with nothing
            }
            replies[out++] = {message, replySize, &senders[i], in_addr{htonl(INADDR_ANY)}};
        }
        sender.send(fd, std::span(replies.data(), out));
    }
}
