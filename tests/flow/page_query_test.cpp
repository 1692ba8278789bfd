#include "flow/page_query.h"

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
    {"?speed=9&seed=7", std::nullopt, 7u, false, {"?speed=9: "}},
    {"?speed=3&speed=0", 3, std::nullopt, false, {"?speed=0: "}},
    {"?seed=4294967296", std::nullopt, std::nullopt, false, {"?seed=4294967296: "}},
    {"?speed", std::nullopt, std::nullopt, false, {"?speed: "}},
    {"?mute=yes", std::nullopt, std::nullopt, false, {"?mute=yes: "}},
    {"?help&mute", std::nullopt, std::nullopt, true, {"?help is not a setting of this page"}},
    {"?%01x=1&replay",
     std::nullopt,
     std::nullopt,
     false,
     {"?\\x01x is not a setting of this page", "?replay is not a setting of this page"}},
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

}  // namespace
}  // namespace nuv
