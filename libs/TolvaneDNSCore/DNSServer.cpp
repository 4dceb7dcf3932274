#include "DNSServer.h"

#include "DNSConfigCheck.h"
#include "DNSPacketCodec.h"
#include "ServingThread.h"
#include "UdpReplySender.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dns {

using Clock = std::chrono::steady_clock;
using namespace DNSPacketCodec;

namespace {

// A system call costs far more than answering one query, so a loaded server takes many queries per call.
constexpr std::size_t kBatchSize = 128;
static_assert(kBatchSize <= UdpReplySender::kMaxReplies);
// A UDP datagram over IPv4 carries at most this much, so every query is read whole.
constexpr std::size_t kReceiveSize = 65535;
// Queries land in small slots side by side; only a rare longer one spills into its slot's overflow. A batch then
// touches a few pages, not one per slot: fewer cache and TLB misses, and less resident memory.
constexpr std::size_t kReceiveHead = 512;
constexpr std::size_t kUpstreamSize = 65535;
// Clients waiting on one question besides the one that asked it first.
constexpr std::size_t kMaxWaiters = 16;
// What the server's own two descriptors are called in the event set; an upstream socket is called by its question.
constexpr std::uint64_t kListenEvent = 0;
constexpr std::uint64_t kWakeEvent = 1;

// Room for one IP_PKTINFO control message, aligned for cmsghdr.
union PacketInfo {
    char bytes[CMSG_SPACE(sizeof(in_pktinfo))];
    cmsghdr align;
};

// The local address a datagram came in on, from its IP_PKTINFO message; any when there is none.
in_addr arrivalAddress(const msghdr& message) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(const_cast<msghdr*>(&message), c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            return info.ipi_spec_dst;
        }
    }
    return in_addr{htonl(INADDR_ANY)};
}

// Has a reply leave from `source`, so a client that asked one of the host's addresses hears from that address.
void setSource(msghdr& message, PacketInfo& buffer, in_addr source) {
    if (source.s_addr == htonl(INADDR_ANY)) {
        message.msg_control = nullptr;
        message.msg_controllen = 0;
        return;
    }
    message.msg_control = buffer.bytes;
    message.msg_controllen = sizeof buffer.bytes;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst = source;
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
}

void sendOne(int fd, const std::uint8_t* data, std::size_t size, const sockaddr_in& client, in_addr source) {
    iovec iov{const_cast<std::uint8_t*>(data), size};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&client);
    message.msg_namelen = sizeof client;
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    PacketInfo control;
    setSource(message, control, source);
    ::sendmsg(fd, &message, MSG_DONTWAIT);
}

bool isTransient(int error) {
    return error == EINTR || error == ENOBUFS || error == ENOMEM || error == ECONNREFUSED || error == EAGAIN ||
           error == EWOULDBLOCK;
}

// Appends the folded question section, for telling an upstream's reply to this query from any other.
bool questionKey(const std::uint8_t* message, std::size_t size, std::string& key) {
    if (size < 12)
        return false;
    std::size_t position = 12;
    WireName name;
    const std::uint16_t count = readU16(message + 4);
    for (std::uint16_t i = 0; i < count; ++i) {
        if (!readName(message, size, position, name) || size - position < 4)
            return false;
        key.append(name.key());
        key.append(reinterpret_cast<const char*>(message + position), 4);
        position += 4;
    }
    return true;
}

// What besides the question shapes an upstream's reply: checking disabled, EDNS, and DNSSEC records wanted.
std::uint8_t replyShape(const std::uint8_t* request, std::size_t size, std::size_t questionEnd) {
    EdnsInfo edns;
    readEdns(request, size, questionEnd, edns);
    return static_cast<std::uint8_t>((request[3] & 0x10) | (edns.present ? 1 : 0) | (edns.dnssecOK ? 2 : 0));
}

// The error's symbolic name, which stays the same in every language and on every system.
std::string errnoName(int errorNumber) {
    if (const char* name = ::strerrorname_np(errorNumber))
        return name;
    return "errno " + std::to_string(errorNumber);
}

std::string bindReason(int errorNumber) {
    switch (errorNumber) {
    case EADDRINUSE:
        return "端口已被占用";
    case EACCES:
    case EPERM:
        return "没有权限（1024 以下的端口需要 root）";
    case EADDRNOTAVAIL:
        return "本机没有这个地址";
    default:
        return ::strerror(errorNumber);
    }
}

std::string describe(DNSServerError::Kind kind, int errorNumber, const std::string& address) {
    switch (kind) {
    case DNSServerError::Kind::bindFailed:
        return "无法绑定 DNS 端口 " + address + "：" + bindReason(errorNumber) + "（" + errnoName(errorNumber) + "）";
    case DNSServerError::Kind::invalidAddress:
        return "无效监听地址：" + DNSConfigCheck::shown(address);
    case DNSServerError::Kind::configMissing:
        return "缺少配置文件";
    case DNSServerError::Kind::emptyDomain:
        return std::string(DNSConfigCheck::kEmptyDomain);
    case DNSServerError::Kind::receiveFailed:
        return "DNS 接收失败：" + std::string(::strerror(errorNumber)) + "（" + errnoName(errorNumber) + "）";
    case DNSServerError::Kind::invalidConfig:
        return address;
    }
    return {};
}

} // namespace

DNSServerError::DNSServerError(Kind kind, int errorNumber, std::string address)
    : m_kind(kind), m_errorNumber(errorNumber), m_address(std::move(address)),
      m_description(describe(m_kind, m_errorNumber, m_address)) {}

struct DNSServer::PendingClient {
    sockaddr_in address{};
    in_addr source{}; // the address the query came in on; any when not known
    std::uint16_t id = 0;
    std::size_t limit = 512; // the most the client takes in one datagram
    // The question's name as this client wrote it: a resolver that varies the letter case (0x20) checks it.
    std::array<std::uint8_t, 255> name{};
    std::uint8_t nameSize = 0;
    Pending* pending = nullptr;
};

struct DNSServer::Pending {
    // Places of the clients waiting: the first asked the question that went upstream, the others the same meanwhile.
    std::vector<RelayPlaces::Place> clients;
    std::vector<std::uint8_t> request; // as received; the id is replaced per attempt
    std::string key;                   // replyShape of the request, then the question section folded
    std::uint16_t upstreamId = 0;
    std::size_t nextForwarder = 0;
    std::size_t position = 0; // in m_pending
    sockaddr_in upstream{};
    int fd = -1;
    Clock::time_point started;
    Clock::time_point deadline;
    // Neighbours in the queue of time-outs, soonest first.
    Pending* sooner = nullptr;
    Pending* later = nullptr;
    bool armed = false;

    std::string_view question() const { return std::string_view(key).substr(1); }

    ~Pending() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct DNSServer::Batch {
    std::array<mmsghdr, kBatchSize> received{};
    std::array<std::array<iovec, 2>, kBatchSize> receivedIov{};
    std::array<sockaddr_in, kBatchSize> senders{};
    std::array<PacketInfo, kBatchSize> receivedInfo{};
    std::array<UdpReply, kBatchSize> replies{};
    std::array<DNSResolver::Lookahead, kBatchSize> ahead{};
    UdpReplySender sender;
    // Not zeroed, so pages no query reaches stay untouched.
    std::unique_ptr<std::uint8_t[]> head = std::make_unique_for_overwrite<std::uint8_t[]>(kBatchSize * kReceiveHead);
    std::unique_ptr<std::uint8_t[]> overflow =
        std::make_unique_for_overwrite<std::uint8_t[]>(kBatchSize * (kReceiveSize - kReceiveHead));
    std::unique_ptr<std::uint8_t[]> joined = std::make_unique_for_overwrite<std::uint8_t[]>(kReceiveSize);
    // Replies packed one after another. None is larger than the resolver's UDP limit, so the last one still has a
    // whole reply buffer to build in.
    static constexpr std::size_t kOutSize = kBatchSize * DNSResolver::kMaxUdpPayload + DNSResolver::kReplyBufferSize;
    std::unique_ptr<std::uint8_t[]> out = std::make_unique_for_overwrite<std::uint8_t[]>(kOutSize);
};

DNSServer::DNSServer(DNSServiceConfig config, DNSServerOptions options)
    : m_config(std::move(config)), m_options(options), m_resolver(m_config) {}

DNSServer::~DNSServer() {
    stop();
    if (m_socketFD >= 0)
        ::close(m_socketFD);
}

void DNSServer::stop() {
    std::lock_guard lock(m_stateMutex);
    m_running = false;
    if (m_serving) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(m_wakeFD, &one, sizeof one);
        // Wakes a receive blocked on the socket (Linux does so even for an unconnected UDP socket).
        ::shutdown(m_socketFD, SHUT_RDWR);
    } else if (m_socketFD >= 0) {
        ::close(m_socketFD);
        m_socketFD = -1;
    }
}

void DNSServer::start() {
    if (m_config.normalizedDomain().empty())
        throw DNSServerError::emptyDomain();
    std::vector<ConfigFinding> findings = DNSConfigCheck::settings(m_config);
    findings.insert(findings.end(), m_resolver.index().findings().begin(), m_resolver.index().findings().end());
    for (const ConfigFinding& finding : findings) {
        if (finding.refusal)
            throw DNSServerError::invalidConfig(finding.text);
    }
    // No SO_REUSEADDR or SO_REUSEPORT: on Linux they would let a second instance share the port silently.
    // Blocking, so an idle loop waits inside recvmmsg itself; every other call says MSG_DONTWAIT.
    const std::string where = (m_config.listenAddress.empty() ? std::string("0.0.0.0") : m_config.listenAddress) + ":" +
                              std::to_string(m_config.listenPort);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        throw DNSServerError::bindFailed(errno, where);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_config.listenPort);
    m_packetInfo = m_config.listenAddress.empty() || m_config.listenAddress == "0.0.0.0";
    if (m_packetInfo) {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        const int on = 1;
        if (::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) {
            const int error = errno;
            ::close(fd);
            throw DNSServerError::bindFailed(error, where);
        }
    } else if (::inet_pton(AF_INET, m_config.listenAddress.c_str(), &address.sin_addr) != 1) {
        ::close(fd);
        throw DNSServerError::invalidAddress(m_config.listenAddress);
    }
    m_listenAddress = address;
    m_listenAddress.sin_port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        throw DNSServerError::bindFailed(error, where);
    }
    // Room for a burst of queries while a batch is being answered; the system may grant less.
    const int receiveBuffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        const int error = errno;
        ::close(fd);
        throw DNSServerError::bindFailed(error, where);
    }
    for (std::string& text : learnNetwork(address.sin_addr.s_addr))
        findings.push_back({false, std::move(text)});
    {
        std::lock_guard lock(m_stateMutex);
        m_socketFD = fd;
        m_wakeFD = wake;
        m_serving = true;
        m_running = true;
    }
    // The service's log receives standard error: one line for each record or forwarder left out.
    for (const ConfigFinding& finding : findings)
        std::fprintf(stderr, "TolvaneDNS 警告: %s\n", finding.text.c_str());
    std::fprintf(stderr, "TolvaneDNS listening on %s:%u zone=%s\n", m_config.listenAddress.c_str(),
                 static_cast<unsigned>(m_config.listenPort), m_config.normalizedDomain().c_str());
    std::fflush(stderr);
    m_served = true;

    const auto closeAll = [this] {
        std::lock_guard lock(m_stateMutex);
        m_pending.clear();
        m_pendingByQuestion.clear();
        m_places.reset();
        m_firstDeadline = m_lastDeadline = nullptr;
        if (m_epollFD >= 0)
            ::close(m_epollFD);
        m_epollFD = -1;
        m_serving = false;
        ::close(m_wakeFD);
        m_wakeFD = -1;
        ::close(m_socketFD);
        m_socketFD = -1;
    };
    try {
        serve();
    } catch (...) {
        closeAll();
        throw;
    }
    closeAll();
}

std::vector<std::string> DNSServer::learnNetwork(in_addr_t boundAddress) {
    std::vector<std::string> skipped;
    m_localNetworks.clear();
    std::vector<std::uint32_t> ownAddresses;
    const std::uint32_t bound = ntohl(boundAddress);
    if (bound != INADDR_ANY)
        ownAddresses.push_back(bound);
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) == 0) {
        for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_netmask)
                continue;
            const std::uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
            const std::uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
            m_localNetworks.emplace_back(ip & mask, mask);
            if (bound == INADDR_ANY)
                ownAddresses.push_back(ip);
        }
        ::freeifaddrs(interfaces);
    }

    m_forwarders.clear();
    m_forwarderAddresses.clear();
    for (const std::string& text : m_config.forwarders) {
        sockaddr_in upstream{};
        upstream.sin_family = AF_INET;
        upstream.sin_port = htons(m_options.forwarderPort);
        if (::inet_pton(AF_INET, text.c_str(), &upstream.sin_addr) != 1)
            continue;
        m_forwarderAddresses.push_back(upstream.sin_addr.s_addr);
        const std::uint32_t ip = ntohl(upstream.sin_addr.s_addr);
        // Relaying to ourselves would loop each query until every forwarder timed out.
        const bool own = m_options.forwarderPort == m_config.listenPort &&
                         (std::find(ownAddresses.begin(), ownAddresses.end(), ip) != ownAddresses.end() ||
                          (bound == INADDR_ANY && (ip >> 24) == 127));
        if (own)
            skipped.push_back("跳过转发服务器 \"" + text + "\"：它就是本服务器");
        else
            m_forwarders.push_back(upstream);
    }
    return skipped;
}

bool DNSServer::isForwarder(const sockaddr_in& address) const {
    return std::find(m_forwarderAddresses.begin(), m_forwarderAddresses.end(), address.sin_addr.s_addr) !=
           m_forwarderAddresses.end();
}

bool DNSServer::isLocalClient(const sockaddr_in& address) const {
    const std::uint32_t ip = ntohl(address.sin_addr.s_addr);
    if ((ip >> 24) == 127)
        return true;
    for (const auto& [network, mask] : m_localNetworks) {
        if ((ip & mask) == network)
            return true;
    }
    return false;
}

std::uint16_t DNSServer::randomId() {
    if (m_randomUsed + 2 > sizeof m_randomPool) {
        std::size_t filled = 0;
        while (filled < sizeof m_randomPool) {
            const ssize_t n = ::getrandom(m_randomPool + filled, sizeof m_randomPool - filled, 0);
            if (n > 0)
                filled += static_cast<std::size_t>(n);
        }
        m_randomUsed = 0;
    }
    const std::uint16_t id = readU16(m_randomPool + m_randomUsed);
    m_randomUsed += 2;
    return id;
}

void DNSServer::serve() {
    askShortTimeSlice();
    auto batch = std::make_unique<Batch>();
    m_upstreamBuffer.resize(kUpstreamSize);
    m_relayBuffer.resize(kUpstreamSize);
    m_replyBuffer.resize(DNSResolver::kReplyBufferSize);
    for (std::size_t i = 0; i < kBatchSize; ++i) {
        batch->receivedIov[i][0] = {batch->head.get() + i * kReceiveHead, kReceiveHead};
        batch->receivedIov[i][1] = {batch->overflow.get() + i * (kReceiveSize - kReceiveHead),
                                    kReceiveSize - kReceiveHead};
        batch->received[i].msg_hdr.msg_iov = batch->receivedIov[i].data();
        batch->received[i].msg_hdr.msg_iovlen = 2;
        batch->received[i].msg_hdr.msg_name = &batch->senders[i];
    }
    while (m_running) {
        for (std::size_t i = 0; i < kBatchSize; ++i) {
            msghdr& header = batch->received[i].msg_hdr;
            header.msg_namelen = sizeof(sockaddr_in);
            if (m_packetInfo) {
                header.msg_control = batch->receivedInfo[i].bytes;
                header.msg_controllen = sizeof batch->receivedInfo[i].bytes;
            }
        }
        // With nothing relayed, wait in the receive itself: one call per batch, and the socket's own wake-up.
        const int flags = m_pending.empty() ? MSG_WAITFORONE : MSG_DONTWAIT;
        const int count = ::recvmmsg(m_socketFD, batch->received.data(), kBatchSize, flags, nullptr);
        if (count > 0) {
            handleBatch(*batch, count);
            // Under load, look at the upstream sockets about once a millisecond, not after every batch.
            if (!m_pending.empty() && Clock::now() - m_lastUpstreamPoll >= std::chrono::milliseconds(1))
                pollOnce(0);
            continue;
        }
        const int error = count < 0 ? errno : EAGAIN;
        if (error == EAGAIN || error == EWOULDBLOCK)
            pollOnce(msUntilNextDeadline());
        else if (!isTransient(error))
            throw DNSServerError::receiveFailed(error);
    }
}

void DNSServer::handleBatch(Batch& batch, int count) {
    const bool canForward = !m_forwarders.empty();
    unsigned replies = 0;
    std::size_t used = 0;
    // Each query's lookup is read ahead in steps some queries before it is answered (a longer query only from its
    // first part, which still holds its question).
    constexpr int kSlotAhead = 12;
    constexpr int kNodeAhead = 6;
    constexpr int kDataAhead = 2;
    // The steps due as query i is answered; i below 0 starts the first queries' steps.
    const auto readAhead = [&](int i) {
        if (const int at = i + kSlotAhead; at >= 0 && at < count) {
            const std::size_t size = std::min<std::size_t>(batch.received[at].msg_len, kReceiveHead);
            m_resolver.startLookahead({batch.head.get() + at * kReceiveHead, size}, batch.ahead[at]);
        }
        if (const int at = i + kNodeAhead; at >= 0 && at < count)
            m_resolver.continueLookahead(batch.ahead[at]);
        if (const int at = i + kDataAhead; at >= 0 && at < count)
            m_resolver.finishLookahead(batch.ahead[at]);
    };
    for (int i = -kSlotAhead; i < 0; ++i)
        readAhead(i);
    for (int i = 0; i < count; ++i) {
        readAhead(i);
        const mmsghdr& message = batch.received[i];
        // A datagram cut by the buffer is not the query that was sent.
        if (message.msg_hdr.msg_namelen != sizeof(sockaddr_in) || (message.msg_hdr.msg_flags & MSG_TRUNC))
            continue;
        const sockaddr_in& sender = batch.senders[i];
        const std::size_t size = std::min<std::size_t>(message.msg_len, kReceiveSize);
        const std::uint8_t* request = batch.head.get() + i * kReceiveHead;
        if (size > kReceiveHead) {
            std::memcpy(batch.joined.get(), request, kReceiveHead);
            std::memcpy(batch.joined.get() + kReceiveHead, batch.overflow.get() + i * (kReceiveSize - kReceiveHead),
                        size - kReceiveHead);
            request = batch.joined.get();
        }
        std::uint8_t* out = batch.out.get() + used;
        // A query that a forwarder relayed here goes no further: two servers forwarding to each other would loop.
        const bool mayForward = canForward && isLocalClient(sender) && !isForwarder(sender);
        const DNSReply reply =
            m_resolver.respond({request, size}, mayForward, {out, DNSResolver::kReplyBufferSize}, &batch.ahead[i]);
        if (reply.kind == DNSReplyKind::drop)
            continue;
        const in_addr source = m_packetInfo ? arrivalAddress(message.msg_hdr) : in_addr{htonl(INADDR_ANY)};
        if (reply.kind == DNSReplyKind::reply) {
            batch.replies[replies++] = {out, reply.size, &sender, source};
            used += reply.size;
        } else {
            startForward(request, size, sender, source);
        }
    }
    if (replies > 0)
        batch.sender.send(m_socketFD, std::span(batch.replies.data(), replies));
}

void DNSServer::startForward(const std::uint8_t* request, std::size_t size, const sockaddr_in& client, in_addr source) {
    PendingClient asking{client, source, readU16(request), udpLimit(request, size)};
    std::string key(1, '\0');
    // Only a query of one question is relayed, and its name holds no pointer: the section is the name, type, class.
    if (!questionKey(request, size, key) || key.size() < 1 + 1 + 4) {
        failForward(asking, request, size);
        return;
    }
    const std::size_t questionSize = key.size() - 1;
    asking.nameSize = static_cast<std::uint8_t>(questionSize - 4);
    std::memcpy(asking.name.data(), request + 12, asking.nameSize);
    key[0] = static_cast<char>(replyShape(request, size, 12 + questionSize));
    // Too many waiters is refused first: a place taken back for a client then turned away would be lost for nothing.
    auto same = m_pendingByQuestion.find(key);
    if (same != m_pendingByQuestion.end() && same->second->clients.size() > kMaxWaiters) {
        failForward(asking, request, size);
        return;
    }
    if (!m_places) {
        m_places = std::make_unique<RelayPlaces>();
        m_clients.resize(RelayPlaces::kPlaces);
    }
    const Clock::time_point now = Clock::now();
    const std::optional<RelayPlaces::Taken> taken = m_places->take(ntohl(client.sin_addr.s_addr), now);
    if (!taken) {
        failForward(asking, request, size);
        return;
    }
    if (taken->takenBack) {
        takeBack(*taken->takenBack);
        // It may have been the last client of this very question.
        same = m_pendingByQuestion.find(key);
    }
    PendingClient& placed = m_clients[taken->place];
    placed = asking;
    // A question already out upstream is never sent again: whoever asks it meanwhile, including a forwarder that
    // relays our own query back to us, waits for that one answer. So a forwarding loop ends at its first turn.
    if (same != m_pendingByQuestion.end()) {
        placed.pending = same->second;
        same->second->clients.push_back(taken->place);
        return;
    }
    auto pending = std::make_unique<Pending>();
    placed.pending = pending.get();
    pending->clients.push_back(taken->place);
    pending->request.assign(request, request + size);
    pending->key = std::move(key);
    pending->started = now;
    pending->position = m_pending.size();
    if (!tryNextForwarder(*pending)) {
        failForward(*pending);
        m_places->release(taken->place);
        return;
    }
    m_pendingByQuestion.emplace(pending->key, pending.get());
    m_pending.push_back(std::move(pending));
}

void DNSServer::takeBack(RelayPlaces::Place place) {
    const PendingClient& evicted = m_clients[place];
    Pending& owner = *evicted.pending;
    owner.clients.erase(std::find(owner.clients.begin(), owner.clients.end(), place));
    // Its client hears a server failure now, once, as if the table had been full when it asked.
    failForward(evicted, owner.request.data(), owner.request.size());
    if (owner.clients.empty())
        dropPending(owner);
}

void DNSServer::dropPending(Pending& pending) {
    closeUpstream(pending);
    disarm(pending);
    for (const RelayPlaces::Place place : pending.clients)
        m_places->release(place);
    m_pendingByQuestion.erase(pending.key);
    const std::size_t position = pending.position;
    std::swap(m_pending[position], m_pending.back());
    m_pending[position]->position = position;
    m_pending.pop_back();
}

void DNSServer::closeUpstream(Pending& pending) {
    if (pending.fd < 0)
        return;
    // Out of the event set before it closes: a child forked meanwhile may keep the socket itself open.
    if (m_epollFD >= 0)
        ::epoll_ctl(m_epollFD, EPOLL_CTL_DEL, pending.fd, nullptr);
    ::close(pending.fd);
    pending.fd = -1;
}

void DNSServer::arm(Pending& pending) {
    disarm(pending);
    pending.deadline = Clock::now() + m_options.forwarderTimeout;
    pending.sooner = m_lastDeadline;
    (m_lastDeadline ? m_lastDeadline->later : m_firstDeadline) = &pending;
    m_lastDeadline = &pending;
    pending.armed = true;
}

void DNSServer::disarm(Pending& pending) {
    if (!pending.armed)
        return;
    (pending.sooner ? pending.sooner->later : m_firstDeadline) = pending.later;
    (pending.later ? pending.later->sooner : m_lastDeadline) = pending.sooner;
    pending.sooner = pending.later = nullptr;
    pending.armed = false;
}

bool DNSServer::tryNextForwarder(Pending& pending) {
    closeUpstream(pending);
    disarm(pending);
    while (pending.nextForwarder < m_forwarders.size()) {
        const sockaddr_in& upstream = m_forwarders[pending.nextForwarder++];
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
        if (fd < 0)
            continue;
        // A fresh id per attempt, so an off-path guess must match id and source port.
        pending.upstreamId = randomId();
        writeU16(pending.request.data(), pending.upstreamId);
        // From the listen address when it is one address, so the upstream sees the server it was configured with
        // (a forwarder of ours that forwards back to us knows the query for one it must not relay). Connected, so
        // an upstream that refuses (ICMP) shows as an error at once instead of a time-out.
        if ((m_listenAddress.sin_addr.s_addr != htonl(INADDR_ANY) &&
             ::bind(fd, reinterpret_cast<const sockaddr*>(&m_listenAddress), sizeof m_listenAddress) != 0) ||
            ::connect(fd, reinterpret_cast<const sockaddr*>(&upstream), sizeof upstream) != 0 ||
            ::send(fd, pending.request.data(), pending.request.size(), 0) < 0) {
            ::close(fd);
            continue;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = &pending;
        if ((m_epollFD < 0 && !openEvents()) || ::epoll_ctl(m_epollFD, EPOLL_CTL_ADD, fd, &event) != 0) {
            ::close(fd);
            return false;
        }
        pending.fd = fd;
        pending.upstream = upstream;
        arm(pending);
        return true;
    }
    return false;
}

void DNSServer::failForward(const PendingClient& client, const std::uint8_t* request, std::size_t size) {
    std::uint8_t* out = m_replyBuffer.data();
    const std::size_t written =
        m_resolver.respondWithCode({request, size}, DNSRcode::servFail, true, {out, m_replyBuffer.size()});
    if (written != 0)
        replyTo(client, out, written);
}

void DNSServer::failForward(Pending& pending) {
    for (const RelayPlaces::Place place : pending.clients)
        failForward(m_clients[place], pending.request.data(), pending.request.size());
}

void DNSServer::replyTo(const PendingClient& client, std::uint8_t* reply, std::size_t size) {
    writeU16(reply, client.id);
    // The reply echoes the question of whoever asked it first, or as the forwarder wrote it: the same name folded,
    // so of the same length.
    if (size >= 12 + std::size_t{client.nameSize})
        std::memcpy(reply + 12, client.name.data(), client.nameSize);
    sendOne(m_socketFD, reply, size, client.address, client.source);
}

bool DNSServer::serviceForward(Pending& pending, bool readable) {
    std::string question;
    while (readable) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // MSG_TRUNC: the length of the datagram even when the buffer was too small for it.
        const ssize_t n = ::recvfrom(pending.fd, m_upstreamBuffer.data(), m_upstreamBuffer.size(),
                                     MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                break;
            if (tryNextForwarder(pending))
                return false;
            failForward(pending);
            return true;
        }
        const auto size = static_cast<std::size_t>(n);
        const std::uint8_t* reply = m_upstreamBuffer.data();
        question.clear();
        const bool genuine = size <= m_upstreamBuffer.size() && fromSize == sizeof from &&
                             from.sin_addr.s_addr == pending.upstream.sin_addr.s_addr &&
                             from.sin_port == pending.upstream.sin_port && size >= 12 &&
                             readU16(reply) == pending.upstreamId && (reply[2] & 0x80) &&
                             questionKey(reply, size, question) && question == pending.question();
        if (!genuine)
            continue;
        // Read whole before it is passed on: a reply whose counts do not match its bytes counts as none. A
        // forwarder that refuses or fails leaves the question to the next one.
        const std::uint8_t rcode = reply[3] & 0x0F;
        if (!fitReply(m_upstreamBuffer.data(), size, size) || rcode == DNSRcode::servFail ||
            rcode == DNSRcode::refused) {
            if (tryNextForwarder(pending))
                return false;
            failForward(pending);
            return true;
        }
        m_places->answered(Clock::now() - pending.started);
        for (const RelayPlaces::Place place : pending.clients) {
            const PendingClient& client = m_clients[place];
            std::memcpy(m_relayBuffer.data(), reply, size);
            replyTo(client, m_relayBuffer.data(), *fitReply(m_relayBuffer.data(), size, client.limit));
        }
        return true;
    }
    if (Clock::now() < pending.deadline)
        return false;
    if (tryNextForwarder(pending))
        return false;
    failForward(pending);
    return true;
}

int DNSServer::msUntilNextDeadline() const {
    if (!m_firstDeadline)
        return -1;
    const auto remaining =
        std::chrono::ceil<std::chrono::milliseconds>(m_firstDeadline->deadline - Clock::now()).count();
    return static_cast<int>(std::max<decltype(remaining)>(remaining, 0));
}

bool DNSServer::openEvents() {
    m_epollFD = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epollFD < 0)
        return false;
    epoll_event listen{};
    listen.events = EPOLLIN;
    listen.data.u64 = kListenEvent;
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeEvent;
    if (::epoll_ctl(m_epollFD, EPOLL_CTL_ADD, m_socketFD, &listen) != 0 ||
        ::epoll_ctl(m_epollFD, EPOLL_CTL_ADD, m_wakeFD, &wake) != 0) {
        ::close(m_epollFD);
        m_epollFD = -1;
        return false;
    }
    return true;
}

void DNSServer::pollOnce(int timeoutMs) {
    if (m_epollFD < 0 && !openEvents())
        throw DNSServerError::receiveFailed(errno);
    // Only the sockets with something to read and the questions whose time is up are looked at: a wake-up costs
    // the same however many questions are out.
    std::array<epoll_event, 64> events;
    const int ready = ::epoll_wait(m_epollFD, events.data(), static_cast<int>(events.size()), timeoutMs);
    m_lastUpstreamPoll = Clock::now();
    if (ready < 0) {
        if (isTransient(errno))
            return;
        throw DNSServerError::receiveFailed(errno);
    }
    // Serving an upstream socket drops no question but its own, so every event still names a live one.
    for (int i = 0; i < ready; ++i) {
        const epoll_event& event = events[static_cast<std::size_t>(i)];
        if (event.data.u64 == kWakeEvent) {
            std::uint64_t value = 0;
            [[maybe_unused]] const ssize_t ignored = ::read(m_wakeFD, &value, sizeof value);
        } else if (event.data.u64 != kListenEvent) {
            Pending& pending = *static_cast<Pending*>(event.data.ptr);
            if (serviceForward(pending, true))
                dropPending(pending);
        }
    }
    const Clock::time_point now = Clock::now();
    while (m_firstDeadline && m_firstDeadline->deadline <= now) {
        Pending& pending = *m_firstDeadline;
        if (serviceForward(pending, false))
            dropPending(pending);
    }
}

} // namespace dns
