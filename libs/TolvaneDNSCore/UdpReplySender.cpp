#include "UdpReplySender.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <netinet/udp.h>

namespace dns {

namespace {

// The system takes at most this many segments in one send, and at most one IP datagram's worth of bytes.
constexpr unsigned kMaxSegments = 64;
constexpr std::size_t kMaxSegmentedBytes = 65000;

std::uint64_t clientKey(const UdpReply& reply) {
    return std::uint64_t(reply.to->sin_addr.s_addr) << 16 | reply.to->sin_port;
}

bool sameClient(const UdpReply& a, const UdpReply& b) {
    return clientKey(a) == clientKey(b) && a.source.s_addr == b.source.s_addr;
}

} // namespace

void UdpReplySender::send(int fd, std::span<UdpReply> replies) {
    replies = replies.first(std::min(replies.size(), kMaxReplies));
    // By client and then largest first, keeping the arrival order within each size: few replies, so insertion sort.
    const auto before = [](const UdpReply& a, const UdpReply& b) {
        const std::uint64_t ka = clientKey(a), kb = clientKey(b);
        return ka != kb ? ka < kb : a.size > b.size;
    };
    for (std::size_t i = 1; i < replies.size(); ++i) {
        const UdpReply moving = replies[i];
        std::size_t j = i;
        for (; j > 0 && before(moving, replies[j - 1]); --j)
            replies[j] = replies[j - 1];
        replies[j] = moving;
    }
    m_replies = replies;
    unsigned count = 0;
    for (std::size_t i = 0; i < replies.size();) {
        std::size_t end = i + 1;
        if (m_segmenting) {
            const std::size_t size = replies[i].size;
            while (end < replies.size() && end - i < kMaxSegments && (end - i + 1) * size <= kMaxSegmentedBytes &&
                   replies[end].size == size && sameClient(replies[i], replies[end]))
                ++end;
            // The last datagram of a segmented send may be shorter than the rest: the next, smaller reply closes it.
            if (end < replies.size() && end - i < kMaxSegments &&
                (end - i) * size + replies[end].size <= kMaxSegmentedBytes && sameClient(replies[i], replies[end]))
                ++end;
        }
        for (std::size_t k = i; k < end; ++k)
            m_iov[k] = {const_cast<std::uint8_t*>(replies[k].data), replies[k].size};
        msghdr& header = m_messages[count].msg_hdr;
        header = {};
        header.msg_name = const_cast<sockaddr_in*>(replies[i].to);
        header.msg_namelen = sizeof(sockaddr_in);
        header.msg_iov = &m_iov[i];
        header.msg_iovlen = end - i;
        std::size_t controlSize = 0;
        Control& control = m_control[count];
        header.msg_control = control.bytes;
        header.msg_controllen = sizeof control.bytes;
        cmsghdr* c = CMSG_FIRSTHDR(&header);
        if (replies[i].source.s_addr != htonl(INADDR_ANY)) {
            c->cmsg_level = IPPROTO_IP;
            c->cmsg_type = IP_PKTINFO;
            c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
            in_pktinfo info{};
            info.ipi_spec_dst = replies[i].source;
            std::memcpy(CMSG_DATA(c), &info, sizeof info);
            controlSize += CMSG_SPACE(sizeof(in_pktinfo));
            c = CMSG_NXTHDR(&header, c);
        }
        if (end - i > 1) {
            c->cmsg_level = SOL_UDP;
            c->cmsg_type = UDP_SEGMENT;
            c->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
            const auto segment = static_cast<std::uint16_t>(replies[i].size);
            std::memcpy(CMSG_DATA(c), &segment, sizeof segment);
            controlSize += CMSG_SPACE(sizeof(std::uint16_t));
        }
        header.msg_controllen = controlSize;
        if (controlSize == 0)
            header.msg_control = nullptr;
        m_first[count] = static_cast<std::uint16_t>(i);
        ++count;
        i = end;
    }
    flush(fd, count);
}

void UdpReplySender::flush(int fd, unsigned count) {
    unsigned sent = 0;
    while (sent < count) {
        const int n = ::sendmmsg(fd, m_messages.data() + sent, count - sent, MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<unsigned>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        const int error = errno;
        const msghdr failed = m_messages[sent].msg_hdr;
        ++sent; // a reply that cannot be sent is dropped, the rest still go
        // A system or path without segmentation refuses the whole train: from now on every reply goes alone.
        if (failed.msg_iovlen > 1 && (error == EIO || error == EINVAL || error == EOPNOTSUPP || error == ENOPROTOOPT)) {
            m_segmenting = false;
            const std::size_t first = m_first[sent - 1];
            for (std::size_t k = first; k < first + failed.msg_iovlen; ++k) {
                iovec iov{const_cast<std::uint8_t*>(m_replies[k].data), m_replies[k].size};
                msghdr one = failed;
                one.msg_iov = &iov;
                one.msg_iovlen = 1;
                // Only the reply-from address stays: it comes first in the control messages.
                one.msg_controllen =
                    m_replies[k].source.s_addr != htonl(INADDR_ANY) ? CMSG_SPACE(sizeof(in_pktinfo)) : 0;
                if (one.msg_controllen == 0)
                    one.msg_control = nullptr;
                while (::sendmsg(fd, &one, MSG_DONTWAIT) < 0 && errno == EINTR) {
                }
            }
        }
    }
}

} // namespace dns
