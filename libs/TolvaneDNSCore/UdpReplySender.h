// Sends a batch of UDP replies in as few passes through the system's send path as it allows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <netinet/in.h>
#include <sys/socket.h>

namespace dns {

// One reply of a batch.
struct UdpReply {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    const sockaddr_in* to = nullptr;
    in_addr source{}; // the local address it leaves from; any for the socket's own
};

class UdpReplySender {
public:
    static constexpr std::size_t kMaxReplies = 128;

    // Replies to one client go out back to back, so its thread, once woken, takes them all in one wake-up; a run of
    // replies of one size to one client, and one shorter reply after them, leaves as one segmented send (UDP GSO)
    // that the system cuts into datagrams, until the system refuses that. A reply that cannot be sent is dropped; the
    // rest still go. Reorders `replies`.
    void send(int fd, std::span<UdpReply> replies);

private:
    // A reply-from address and a segment size, each a control message.
    union Control {
        char bytes[CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(std::uint16_t))];
        cmsghdr align;
    };

    // Sends the first `count` messages; on a refused segmented send, turns segmenting off and sends its replies
    // one by one.
    void flush(int fd, unsigned count);

    bool m_segmenting = true;
    std::array<mmsghdr, kMaxReplies> m_messages{};
    std::array<iovec, kMaxReplies> m_iov{};
    std::array<Control, kMaxReplies> m_control{};
    std::array<std::uint16_t, kMaxReplies> m_first{}; // each message's first reply
    std::span<UdpReply> m_replies;
};

} // namespace dns
