#include "frontend/page_query.h"

#include <gtest/gtest.h>

namespace nuv {
namespace {

struct QueryCase {
    const char* query;
    std::optional<int> speed;
    std::optional<std::uint32_t> seed;
    bool mute;
    std::vector<std::string> noted;  // how each note names the parameter it did not take
};

// A page's address takes the command line's options by their rules; what it
// cannot take is said, and the rest of the address still counts.
const QueryCase kQueries[] = {
    {"", std::nullopt, std::nullopt, false, {}},
    {"?", std::nullopt, std::nullopt, false, {}},
    {"?speed=3&seed=42&mute", 3, 42u, true, {}},
    {"speed=5", 5, std::nullopt, false, {}},
    {"?speed=2&speed=4", 4, std::nullopt, false, {}},
    {"?seed=4294967295&&", std::nullopt, 4294967295u, false, {}},
    {"?speed=%34", 4, std::nullopt, false, {}},
    {"?speed=9&seed=7", std::nullopt, 7u, false, {"?speed=9: the speed is 1 to 5; ignored."}},
    {"?speed=3&speed=0", 3, std::nullopt, false, {"?speed=0: "}},
    {"?seed=4294967296", std::nullopt, std::nullopt, false, {"?seed=4294967296: the seed is a whole number from 0"}},
    {"?speed", std::nullopt, std::nullopt, false, {"?speed: "}},
    {"?mute=yes", std::nullopt, std::nullopt, false, {"?mute=yes: mute takes no value; ignored."}},
    {"?help&mute", std::nullopt, std::nullopt, true, {"?help is not a setting of this page"}},
    {"?%01x=1&fast",
     std::nullopt,
     std::nullopt,
     false,
     {"?\\x01x is not a setting of this page", "?fast is not a setting of this page"}},
    // Names are escaped as every message escapes them: controls, C1 and invalid
    // UTF-8 as \xNN, valid UTF-8 as it is, a long one cut.
    {"?%C2%9B2J&%FF=1&caf%C3%A9",
     std::nullopt,
     std::nullopt,
     false,
     {"?\\xc2\\x9b2J is not a setting", "?\\xff is not a setting", "?caf\xc3\xa9 is not a setting"}},
    {"?aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
     std::nullopt,
     std::nullopt,
     false,
     {"?aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa... is not a setting of this page"}},
    {"?rate=%1B]0;t%07", std::nullopt, std::nullopt, false, {"?rate=%1B]0;t%07: the rate is one of"}},
    {"?replay", std::nullopt, std::nullopt, false, {"?replay needs the address of a recording"}},
    {"?rate=3", std::nullopt, std::nullopt, false, {"?rate=3: the rate is one of"}},
    {"?rate", std::nullopt, std::nullopt, false, {"?rate: the rate is one of"}},
};

TEST(PageQuery, TakesTheCommandLineOptionsAndSaysWhatItCannotTake) {
    for (const QueryCase& c : kQueries) {
        SCOPED_TRACE(c.query);
        const PageQuery read = ReadPageQuery(c.query);
        EXPECT_EQ(read.game.speed, c.speed);
        EXPECT_EQ(read.game.seed, c.seed);
        EXPECT_EQ(read.game.mute, c.mute);
        ASSERT_EQ(read.notes.size(), c.noted.size());
        for (std::size_t i = 0; i < c.noted.size(); ++i) {
            EXPECT_TRUE(read.notes[i].starts_with(c.noted[i])) << read.notes[i];
            EXPECT_TRUE(read.notes[i].ends_with("; ignored.")) << read.notes[i];
        }
    }
}

struct ReplayCase {
    const char* query;
    std::optional<std::string> replay;
    int rateStep;
};

// The page's own parameters: a recording's address, decoded, and its pace.
const ReplayCase kReplays[] = {
    {"?replay=games/one.txt", "games/one.txt", 0},
    {"?replay=a%20b.txt&rate=64", "a b.txt", 6},
    {"?rate=0.25&replay=x", "x", -2},
    {"?rate=8&rate=1", std::nullopt, 0},
};

TEST(PageQuery, TakesARecordingsAddressAndItsPace) {
    for (const ReplayCase& c : kReplays) {
        SCOPED_TRACE(c.query);
        const PageQuery read = ReadPageQuery(c.query);
        EXPECT_EQ(read.replay, c.replay);
        EXPECT_EQ(read.rateStep, c.rateStep);
        EXPECT_TRUE(read.notes.empty());
    }
}

}  // namespace
}  // namespace nuv
