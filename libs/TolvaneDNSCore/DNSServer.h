// The DNS service's UDP side: one IPv4 socket, a single-threaded loop, and relaying to upstream forwarders.
#pragma once

#include "DNSResolver.h"
#include "DNSServiceConfig.h"
#include "RelayPlaces.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <netinet/in.h>
#include <poll.h>

namespace dns {

class DNSServerError : public std::exception {
public:
    enum class Kind { bindFailed, invalidAddress, configMissing, emptyDomain, receiveFailed, invalidConfig };

    // `where`: the address and port it was to bind, as "address:port".
    static DNSServerError bindFailed(int errorNumber, std::string where) {
        return {Kind::bindFailed, errorNumber, std::move(where)};
    }
    static DNSServerError invalidAddress(std::string address) { return {Kind::invalidAddress, 0, std::move(address)}; }
    static DNSServerError configMissing() { return {Kind::configMissing, 0, {}}; }
    static DNSServerError emptyDomain() { return {Kind::emptyDomain, 0, {}}; }
    static DNSServerError receiveFailed(int errorNumber) { return {Kind::receiveFailed, errorNumber, {}}; }
    // A value the service cannot serve as written; the text names it.
    static DNSServerError invalidConfig(std::string text) { return {Kind::invalidConfig, 0, std::move(text)}; }

    Kind kind() const { return m_kind; }
    int errorNumber() const { return m_errorNumber; }
    // The listen address of invalidAddress, the address and port of bindFailed, the text of invalidConfig.
    const std::string& address() const { return m_address; }
    const std::string& errorDescription() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    DNSServerError(Kind kind, int errorNumber, std::string address);

    Kind m_kind;
    int m_errorNumber;
    std::string m_address;
    std::string m_description;
};

// Knobs for tests; the service uses the defaults.
struct DNSServerOptions {
    std::uint16_t forwarderPort = 53;
    std::chrono::milliseconds forwarderTimeout{1200};
};

class DNSServer final {
public:
    explicit DNSServer(DNSServiceConfig config, DNSServerOptions options = {});
    ~DNSServer();
    DNSServer(const DNSServer&) = delete;
    DNSServer& operator=(const DNSServer&) = delete;

    // Binds, writes the start-up line and serves on this thread until stop(). Throws DNSServerError
    // when set-up fails or the socket fails for good.
    void start();
    // Ends the loop from any thread; the serving thread closes the socket on its way out.
    void stop();

    const DNSServiceConfig& config() const { return m_config; }
    // Whether start() got as far as serving: a failure after that is no start failure.
    bool served() const { return m_served; }

private:
    struct Pending;
    struct PendingClient;
    struct Batch;

    void serve();
    void handleBatch(Batch& batch, int count);
    void startForward(const std::uint8_t* request, std::size_t size, const sockaddr_in& client, in_addr source);
    // The client of a place another client has taken hears a server failure, and its question waits no more for it.
    void takeBack(RelayPlaces::Place place);
    bool tryNextForwarder(Pending& pending);
    // Tells every client waiting on the question that it could not be answered.
    void failForward(Pending& pending);
    void failForward(const PendingClient& client, const std::uint8_t* request, std::size_t size);
    // Sends a reply to one client, under its own id and with its question as it wrote it.
    void replyTo(const PendingClient& client, std::uint8_t* reply, std::size_t size);
    // Ends a question's relaying: its clients' places are free again.
    void dropPending(Pending& pending);
    // Waits for the server's socket, the wake-up, or an upstream reply or time-out, and serves the upstream ones.
    void pollOnce(int timeoutMs);
    // True when the forward finished (answered or failed) and can be dropped.
    bool serviceForward(Pending& pending, bool readable);
    int msUntilNextDeadline() const;
    // Gives a question's current upstream socket its time-out; every one is as long, so the queue stays in order.
    void arm(Pending& pending);
    void disarm(Pending& pending);
    void closeUpstream(Pending& pending);
    bool openEvents();
    bool isLocalClient(const sockaddr_in& address) const;
    // Finds the host's networks and the forwarders to use; names each forwarder skipped as the server itself.
    std::vector<std::string> learnNetwork(in_addr_t boundAddress);
    bool isForwarder(const sockaddr_in& address) const;
    std::uint16_t randomId();

    DNSServiceConfig m_config;
    DNSServerOptions m_options;
    DNSResolver m_resolver;
    int m_socketFD = -1;
    bool m_packetInfo = false; // bound to every address: replies name their source
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_served{false};

    std::mutex m_stateMutex;
    bool m_serving = false;
    int m_wakeFD = -1;

    std::vector<sockaddr_in> m_forwarders;
    std::vector<in_addr_t> m_forwarderAddresses;                          // every configured one, used or not
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_localNetworks; // network, mask (host order)
    std::vector<std::unique_ptr<Pending>> m_pending;
    std::unordered_map<std::string, Pending*> m_pendingByQuestion; // by the reply shape and the folded question
    std::unique_ptr<RelayPlaces> m_places;                         // made with the first relayed question
    std::vector<PendingClient> m_clients;                          // by place
    int m_epollFD = -1; // the server's socket, the wake-up and every upstream socket
    Pending* m_firstDeadline = nullptr;
    Pending* m_lastDeadline = nullptr;
    std::chrono::steady_clock::time_point m_lastUpstreamPoll;
    std::vector<std::uint8_t> m_upstreamBuffer;
    std::vector<std::uint8_t> m_relayBuffer;
    std::vector<std::uint8_t> m_replyBuffer;
    sockaddr_in m_listenAddress{}; // port 0: where upstream queries leave from
    std::uint8_t m_randomPool[256];
    std::size_t m_randomUsed = sizeof m_randomPool;
};

} // namespace dns
