// The one difficulty type: which prompt keys it takes, and the speed value,
// tick length and digit that each choice gives the game.
#include "base/difficulty.h"

#include <gtest/gtest.h>

#include <string>

namespace nuv {
namespace {

TEST(Difficulty, TakesTheDigitsOneToFiveAndGivesEachItsSpeedAndTick) {
    struct Case {
        std::uint8_t key;
        int speed;
        int tickMs;
    };
    const Case cases[] = {{'1', 4, 150}, {'2', 3, 120}, {'3', 2, 90}, {'4', 1, 60}, {'5', 0, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<Difficulty> chosen = Difficulty::OfKey(c.key);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->Choice(), c.key - '0');
        EXPECT_EQ(chosen->Digit(), static_cast<char>(c.key));
        EXPECT_EQ(chosen->DigitText(), std::string(1, static_cast<char>(c.key)));
        EXPECT_EQ(chosen->Speed(), c.speed);
        EXPECT_EQ(chosen->TickMs(), c.tickMs);
        EXPECT_EQ(Difficulty::OfSpeed(c.speed), *chosen);
        EXPECT_EQ(Difficulty::OfChoice(c.key - '0'), chosen);
    }
    for (const std::uint8_t refused : {std::uint8_t{'0'}, std::uint8_t{'6'}, std::uint8_t{13}, std::uint8_t{0}}) {
        EXPECT_FALSE(Difficulty::OfKey(refused)) << int{refused};
    }
    EXPECT_FALSE(Difficulty::OfChoice(0));
    EXPECT_FALSE(Difficulty::OfChoice(6));
    EXPECT_FALSE(Difficulty::OfChoice(-4294967296));
}

}  // namespace
}  // namespace nuv
