// The places of clients waiting on relayed questions, shared fairly: every network (/24) has an equal claim on them,
// and within a network every address an equal claim on its network's.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace dns {

class RelayPlaces {
public:
    using Clock = std::chrono::steady_clock;
    using Place = std::uint16_t;

    // Each place holds a socket upstream, or a client on one.
    static constexpr std::size_t kPlaces = 512;
    // One network's share, so a flood from many addresses of one network cannot crowd out the others.
    static constexpr std::size_t kPerNetwork = kPlaces / 8;
    // What a place must outlast before it can be taken back while no answer has been timed yet.
    static constexpr Clock::duration kFirstUsualAnswer = std::chrono::milliseconds(200);
    // Below this, the jitter of a loaded host would take back places whose answers are merely a little late.
    static constexpr Clock::duration kShortestUsualAnswer = std::chrono::milliseconds(10);

    RelayPlaces();

    struct Taken {
        Place place;
        // A place whose client has lost it to this one. It is free again and may be `place` itself, so whatever
        // the caller keeps for it is to be read before `place` is filled.
        std::optional<Place> takenBack;
    };
    // A place for a client at `address` (IPv4, host order) asking at `now`, or none. When the table or the client's
    // network is full, the oldest place of whoever holds most at a level (the networks, then the addresses of the
    // client's own network, each from its address holding most) goes to a client holding fewer there: at once when
    // the holder has at least two more, else only once that place has waited longer than the usual answer time.
    std::optional<Taken> take(std::uint32_t address, Clock::time_point now);
    void release(Place place);

    // A relayed question was answered this long after it went upstream.
    void answered(Clock::duration waited);
    // Within this time the forwarders answer almost every question they answer at all.
    Clock::duration usualAnswerTime() const;

    std::size_t used() const { return kPlaces - m_free.size(); }

private:
    static constexpr std::uint16_t kNone = 0xFFFF;

    struct Link {
        std::uint16_t previous = kNone;
        std::uint16_t next = kNone;
    };
    // Holders by the number of places they hold, each count's in the order they reached it: the one holding most,
    // and of those the one that has held so longest, is found at once.
    class ByCount {
    public:
        ByCount() {
            m_first.fill(kNone);
            m_last.fill(kNone);
        }
        template <typename Holder> void raise(std::vector<Holder>& holders, std::uint16_t holder);
        template <typename Holder> void lower(std::vector<Holder>& holders, std::uint16_t holder);
        std::uint16_t most() const { return m_first[m_top]; }

    private:
        template <typename Holder> void unlink(std::vector<Holder>& holders, std::uint16_t holder, std::size_t count);
        template <typename Holder> void append(std::vector<Holder>& holders, std::uint16_t holder, std::size_t count);

        std::array<std::uint16_t, kPerNetwork + 1> m_first;
        std::array<std::uint16_t, kPerNetwork + 1> m_last;
        std::size_t m_top = 0;
    };
    struct Address {
        std::uint32_t key = 0;
        std::uint16_t count = 0;
        std::uint16_t network = kNone;
        Link byCount;
        std::uint16_t oldest = kNone; // its places, oldest first
        std::uint16_t newest = kNone;
    };
    struct Network {
        std::uint32_t key = 0;
        std::uint16_t count = 0;
        Link byCount;
        ByCount addresses;
    };
    struct Slot {
        std::uint16_t address = kNone;
        Link age;
        Clock::time_point since;
    };

    bool mayTake(std::size_t victimCount, std::size_t askerCount, Place victim, Clock::time_point now) const;
    // The oldest place of the address holding most in a network.
    Place victimIn(const Network& network) const { return m_addresses[network.addresses.most()].oldest; }
    template <typename Holder>
    std::uint16_t holderFor(std::uint32_t key, std::vector<Holder>& holders, std::vector<std::uint16_t>& free,
                            std::unordered_map<std::uint32_t, std::uint16_t>& index);

    std::vector<Slot> m_slots;
    std::vector<std::uint16_t> m_free;
    std::vector<Address> m_addresses; // at most one per place
    std::vector<std::uint16_t> m_freeAddresses;
    std::unordered_map<std::uint32_t, std::uint16_t> m_addressIndex;
    std::vector<Network> m_networks;
    std::vector<std::uint16_t> m_freeNetworks;
    std::unordered_map<std::uint32_t, std::uint16_t> m_networkIndex;
    ByCount m_networksByCount;
    // Smoothed answer time and its mean deviation, as TCP times its round trips (RFC 6298).
    bool m_timed = false;
    Clock::duration m_smoothed{0};
    Clock::duration m_deviation{0};
};

} // namespace dns
