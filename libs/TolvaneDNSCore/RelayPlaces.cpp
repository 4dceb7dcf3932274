/*
 * Shares a fixed table of places among waiting clients and, when the table or a client's network
 * is full, takes the oldest place of a heavier holder. take() picks that place, passes it to
 * release() and then books it under the client's address and network; release() undoes the same
 * bookkeeping. Both keep the counts and the ByCount lists in step, so the heaviest holder is found
 * without a search. answered() feeds the wait that lets a lead of one place suffice.
 */
#include "RelayPlaces.h"

#include <algorithm>

namespace dns {

// `count` names the list the holder is linked in now, not its count field, which the callers have
// already changed.
template <typename Holder>
void RelayPlaces::ByCount::unlink(std::vector<Holder>& holders, std::uint16_t holder, std::size_t count) {
    Link& link = holders[holder].byCount;
    (link.previous == kNone ? m_first[count] : holders[link.previous].byCount.next) = link.next;
    (link.next == kNone ? m_last[count] : holders[link.next].byCount.previous) = link.previous;
    link = {};
}

template <typename Holder>
void RelayPlaces::ByCount::append(std::vector<Holder>& holders, std::uint16_t holder, std::size_t count) {
    Link& link = holders[holder].byCount;
    link.previous = m_last[count];
    link.next = kNone;
    (m_last[count] == kNone ? m_first[count] : holders[m_last[count]].byCount.next) = holder;
    m_last[count] = holder;
}

// Expects the count already incremented. A holder at 1 comes from no list, since none is kept for
// count 0.
template <typename Holder> void RelayPlaces::ByCount::raise(std::vector<Holder>& holders, std::uint16_t holder) {
    const std::size_t count = holders[holder].count;
    if (count > 1)
        unlink(holders, holder, count - 1);
    append(holders, holder, count);
    m_top = std::max(m_top, count);
}

// Expects the count already decremented: a holder going from 3 to 2 leaves list 3 and joins the
// tail of list 2.
template <typename Holder> void RelayPlaces::ByCount::lower(std::vector<Holder>& holders, std::uint16_t holder) {
    const std::size_t count = holders[holder].count;
    unlink(holders, holder, count + 1);
    if (count > 0)
        append(holders, holder, count);
    // Counts move by one, so the count below an emptied top holds this holder, unless that count is none.
    if (m_first[m_top] == kNone)
        m_top = count;
}

RelayPlaces::RelayPlaces() : m_slots(kPlaces) {
    m_free.reserve(kPlaces);
    for (std::size_t place = kPlaces; place-- > 0;)
        m_free.push_back(static_cast<Place>(place));
    // Never more holders than places: the tables never grow, and holders never move.
    m_addresses.reserve(kPlaces);
    m_freeAddresses.reserve(kPlaces);
    m_addressIndex.reserve(kPlaces);
    m_networks.reserve(kPlaces);
    m_freeNetworks.reserve(kPlaces);
    m_networkIndex.reserve(kPlaces);
}

// A reused holder needs only its key set, as release() frees it with its count at zero and its
// lists empty.
template <typename Holder>
std::uint16_t RelayPlaces::holderFor(std::uint32_t key, std::vector<Holder>& holders, std::vector<std::uint16_t>& free,
                                     std::unordered_map<std::uint32_t, std::uint16_t>& index) {
    const auto [at, added] = index.try_emplace(key, kNone);
    if (!added)
        return at->second;
    if (free.empty()) {
        holders.emplace_back();
        at->second = static_cast<std::uint16_t>(holders.size() - 1);
    } else {
        at->second = free.back();
        free.pop_back();
    }
    holders[at->second].key = key;
    return at->second;
}

// A lead of two yields at once: 5 against 3 becomes 4 against 4. A lead of one, 4 against 3, would
// only turn into 3 against 4, so the place must first outlast the usual answer time. Equal counts
// never yield.
bool RelayPlaces::mayTake(std::size_t victimCount, std::size_t askerCount, Place victim, Clock::time_point now) const {
    return victimCount >= askerCount + 2 ||
           (victimCount > askerCount && now - m_slots[victim].since > usualAnswerTime());
}

std::optional<RelayPlaces::Taken> RelayPlaces::take(std::uint32_t address, Clock::time_point now) {
    // A /24, where one operator's addresses (or a spoofer's pick of them) lie side by side.
    const std::uint32_t networkKey = address & 0xFFFFFF00u;
    // Lookups only, so that a refused client leaves no empty holder behind.
    const auto networkAt = m_networkIndex.find(networkKey);
    const std::uint16_t network = networkAt == m_networkIndex.end() ? kNone : networkAt->second;
    const auto addressAt = m_addressIndex.find(address);
    const std::uint16_t asker = addressAt == m_addressIndex.end() ? kNone : addressAt->second;
    const std::size_t inNetwork = network == kNone ? 0 : m_networks[network].count;
    const std::size_t atAddress = asker == kNone ? 0 : m_addresses[asker].count;

    // Inside the asker's network: from the address holding most of it, which is never the asker.
    const auto withinNetwork = [&]() -> std::optional<Place> {
        if (network == kNone)
            return std::nullopt;
        const std::uint16_t most = m_networks[network].addresses.most();
        if (most == asker || !mayTake(m_addresses[most].count, atAddress, m_addresses[most].oldest, now))
            return std::nullopt;
        return m_addresses[most].oldest;
    };
    std::optional<Place> back;
    // Comes before the free list: a network at its 64 places must give up one of its own even
    // while others are free, which also keeps every count within the ByCount arrays.
    if (inNetwork >= kPerNetwork) {
        back = withinNetwork();
        if (!back)
            return std::nullopt;
    } else if (m_free.empty()) {
        const std::uint16_t most = m_networksByCount.most();
        if (most != network && mayTake(m_networks[most].count, inNetwork, victimIn(m_networks[most]), now))
            back = victimIn(m_networks[most]);
        else
            back = withinNetwork();
        if (!back)
            return std::nullopt;
    }
    if (back)
        release(*back);

    // Looked up afresh, because the release may have emptied the client's own network and freed
    // its holder, as when its only place passes to a neighbour address.
    const std::uint16_t n = holderFor(networkKey, m_networks, m_freeNetworks, m_networkIndex);
    const std::uint16_t a = holderFor(address, m_addresses, m_freeAddresses, m_addressIndex);
    // Never empty here: a place was free, or release() has just pushed the one now taken.
    const Place place = m_free.back();
    m_free.pop_back();
    Address& holder = m_addresses[a];
    Slot& slot = m_slots[place];
    slot.address = a;
    slot.since = now;
    slot.age = {holder.newest, kNone};
    (holder.newest == kNone ? holder.oldest : m_slots[holder.newest].age.next) = place;
    holder.newest = place;
    holder.network = n;
    ++holder.count;
    m_networks[n].addresses.raise(m_addresses, a);
    ++m_networks[n].count;
    m_networksByCount.raise(m_networks, n);
    return Taken{place, back};
}

// The place must be in use: a free slot's address is kNone, which is no index into m_addresses.
void RelayPlaces::release(Place place) {
    Slot& slot = m_slots[place];
    const std::uint16_t a = slot.address;
    Address& holder = m_addresses[a];
    (slot.age.previous == kNone ? holder.oldest : m_slots[slot.age.previous].age.next) = slot.age.next;
    (slot.age.next == kNone ? holder.newest : m_slots[slot.age.next].age.previous) = slot.age.previous;
    slot = {};
    m_free.push_back(place);

    const std::uint16_t n = holder.network;
    Network& network = m_networks[n];
    --holder.count;
    network.addresses.lower(m_addresses, a);
    --network.count;
    m_networksByCount.lower(m_networks, n);
    if (holder.count == 0) {
        m_addressIndex.erase(holder.key);
        m_freeAddresses.push_back(a);
    }
    if (network.count == 0) {
        m_networkIndex.erase(network.key);
        m_freeNetworks.push_back(n);
    }
}

void RelayPlaces::answered(Clock::duration waited) {
    if (!m_timed) {
        m_timed = true;
        m_smoothed = waited;
        m_deviation = waited / 2;
        return;
    }
    // Measured against the old mean, so the mean is updated last. Answers after 40 and then 80 ms
    // give deviations of 20 and (60 + 40) / 4 = 25, means of 40 and (280 + 80) / 8 = 45, and usual
    // times of 120 and 145 ms.
    const Clock::duration error = waited > m_smoothed ? waited - m_smoothed : m_smoothed - waited;
    m_deviation = (3 * m_deviation + error) / 4;
    m_smoothed = (7 * m_smoothed + waited) / 8;
}

RelayPlaces::Clock::duration RelayPlaces::usualAnswerTime() const {
    if (!m_timed)
        return kFirstUsualAnswer;
    return std::max(kShortestUsualAnswer, m_smoothed + 4 * m_deviation);
}

} // namespace dns
