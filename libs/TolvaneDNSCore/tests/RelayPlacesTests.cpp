#include "RelayPlaces.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using dns::RelayPlaces;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return std::uint32_t(a) << 24 | std::uint32_t(b) << 16 | std::uint32_t(c) << 8 | d;
}

// The table with the clients of the places it gave, as the server keeps them.
struct Table {
    RelayPlaces places;
    std::map<RelayPlaces::Place, std::uint32_t> holders;
    RelayPlaces::Clock::time_point start = RelayPlaces::Clock::now();
    std::vector<std::uint32_t> lost;            // clients whose place was taken back, in order
    std::vector<RelayPlaces::Place> givenOrder; // places as they were given

    bool take(std::uint32_t client, RelayPlaces::Clock::duration at) {
        const auto taken = places.take(client, start + at);
        if (!taken)
            return false;
        if (taken->takenBack) {
            lost.push_back(holders.at(*taken->takenBack));
            holders.erase(*taken->takenBack);
        }
        EXPECT_FALSE(holders.contains(taken->place)) << "a place given twice";
        holders[taken->place] = client;
        givenOrder.push_back(taken->place);
        return true;
    }
    RelayPlaces::Place oldestOf(std::uint32_t client) const {
        for (const RelayPlaces::Place place : givenOrder) {
            if (holders.contains(place) && holders.at(place) == client)
                return place;
        }
        ADD_FAILURE() << "holds no place";
        return 0;
    }
    std::size_t held(std::uint32_t client) const {
        std::size_t count = 0;
        for (const auto& [place, holder] : holders)
            count += holder == client;
        return count;
    }
};

} // namespace

// One address cannot hold its network's share against a neighbour, nor one network the others' against a newcomer:
// whoever holds at least two more places than the asker gives one back at once, its oldest, however young.
TEST(RelayPlaces, WhoeverHoldsMostGivesWayAtOnce) {
    struct Case {
        const char* label;
        std::vector<std::uint32_t> holders; // each takes the same number of places in turn, filling what they can
        std::uint32_t asker;
        std::uint32_t losing; // whose place it takes
    };
    const Case cases[] = {
        {"one address fills its network's share; a neighbour asks",
         {address(127, 0, 0, 1)},
         address(127, 0, 0, 2),
         address(127, 0, 0, 1)},
        {"eight networks fill the table; a ninth asks",
         {address(10, 0, 1, 1), address(10, 0, 2, 1), address(10, 0, 3, 1), address(10, 0, 4, 1), address(10, 0, 5, 1),
          address(10, 0, 6, 1), address(10, 0, 7, 1), address(10, 0, 8, 1)},
         address(10, 0, 9, 1),
         address(10, 0, 1, 1)},
        {"eight networks fill the table; a second address of one of them asks",
         {address(10, 0, 1, 1), address(10, 0, 2, 1), address(10, 0, 3, 1), address(10, 0, 4, 1), address(10, 0, 5, 1),
          address(10, 0, 6, 1), address(10, 0, 7, 1), address(10, 0, 8, 1)},
         address(10, 0, 3, 2),
         address(10, 0, 3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Table table;
        for (std::size_t round = 0; round < RelayPlaces::kPerNetwork; ++round) {
            for (const std::uint32_t holder : c.holders)
                EXPECT_TRUE(table.take(holder, 0ms));
        }
        for (const std::uint32_t holder : c.holders)
            EXPECT_FALSE(table.take(holder, 0ms)) << "no place beyond a network's share, and none taken from itself";
        const RelayPlaces::Place oldest = table.oldestOf(c.losing);
        ASSERT_TRUE(table.take(c.asker, 0ms));
        EXPECT_EQ(table.lost, std::vector<std::uint32_t>{c.losing});
        EXPECT_EQ(table.holders.at(oldest), c.asker) << "the place it took back is the loser's oldest";
        // The one that lost a place cannot take it straight back: it still holds more.
        EXPECT_FALSE(table.take(c.losing, 0ms));
        EXPECT_EQ(table.held(c.asker), 1u);
    }
}

// A place held by each of 1,000 networks in turn leaves every count at one or none: no holder is ahead by two. A place
// older than the forwarders' usual answer time is then taken back, the oldest first; a younger one never is.
TEST(RelayPlaces, APlaceOlderThanTheUsualAnswerIsTakenBackFromAnEqual) {
    Table table;
    table.places.answered(2ms); // the forwarders answer in about 2 ms: the shortest usual answer time applies
    EXPECT_EQ(table.places.usualAnswerTime(), RelayPlaces::kShortestUsualAnswer);
    const auto network = [](int n) { return address(10, std::uint8_t(n >> 8), std::uint8_t(n), 1); };
    // All ask within the usual answer time: the first 512 are placed, the rest refused.
    for (int n = 0; n < 1000; ++n)
        EXPECT_EQ(table.take(network(n), 1ms), n < int(RelayPlaces::kPlaces)) << n;
    EXPECT_TRUE(table.lost.empty());
    const std::uint32_t fresh = address(192, 168, 7, 7);
    EXPECT_FALSE(table.take(fresh, 1ms + RelayPlaces::kShortestUsualAnswer)) << "no place is older than usual yet";
    EXPECT_TRUE(table.lost.empty());
    ASSERT_TRUE(table.take(fresh, 2ms + RelayPlaces::kShortestUsualAnswer));
    EXPECT_EQ(table.lost, std::vector<std::uint32_t>{network(0)});
    // The fresh client's own place is young, so the next asker takes another old one.
    ASSERT_TRUE(table.take(network(700), 3ms + RelayPlaces::kShortestUsualAnswer));
    EXPECT_EQ(table.lost, (std::vector<std::uint32_t>{network(0), network(1)}));
    EXPECT_EQ(table.held(fresh), 1u);
    EXPECT_EQ(table.places.used(), RelayPlaces::kPlaces);
}

// What counts as the usual answer time: a first guess until an answer is timed, then the smoothed time and four mean
// deviations, as TCP's retransmission timer, never below the shortest.
TEST(RelayPlaces, UsualAnswerTimeFollowsTheAnswers) {
    RelayPlaces places;
    EXPECT_EQ(places.usualAnswerTime(), RelayPlaces::kFirstUsualAnswer);
    places.answered(100ms);
    EXPECT_EQ(places.usualAnswerTime(), 100ms + 4 * 50ms);
    for (int i = 0; i < 200; ++i)
        places.answered(40ms);
    EXPECT_GE(places.usualAnswerTime(), 40ms);
    EXPECT_LT(places.usualAnswerTime(), 41ms);
    for (int i = 0; i < 200; ++i)
        places.answered(100us);
    EXPECT_EQ(places.usualAnswerTime(), RelayPlaces::kShortestUsualAnswer);
}

// Places given back are taken again; the counts that choose whom to take from follow every release.
TEST(RelayPlaces, ReleasedPlacesAreFreeAgain) {
    Table table;
    const std::uint32_t busy = address(10, 0, 0, 1);
    for (std::size_t i = 0; i < RelayPlaces::kPerNetwork; ++i)
        ASSERT_TRUE(table.take(busy, 0ms));
    EXPECT_FALSE(table.take(busy, 0ms));
    std::set<RelayPlaces::Place> given;
    for (const auto& [place, holder] : table.holders)
        given.insert(place);
    // Its answers come: each place given back lets it ask again.
    for (const RelayPlaces::Place place : given) {
        table.places.release(place);
        table.holders.erase(place);
        ASSERT_TRUE(table.take(busy, 0ms));
    }
    for (const auto& [place, holder] : table.holders)
        table.places.release(place);
    table.holders.clear();
    EXPECT_EQ(table.places.used(), 0u);
    // Nothing of the old counts is left: a neighbour that now holds two is not taken from for one that holds none.
    ASSERT_TRUE(table.take(address(10, 0, 0, 2), 0ms));
    ASSERT_TRUE(table.take(address(10, 0, 0, 2), 0ms));
    for (std::size_t i = 2; i < RelayPlaces::kPerNetwork; ++i)
        ASSERT_TRUE(table.take(address(10, 0, 0, 3), 0ms));
    ASSERT_TRUE(table.take(busy, 0ms));
    EXPECT_EQ(table.lost, std::vector<std::uint32_t>{address(10, 0, 0, 3)});
}
