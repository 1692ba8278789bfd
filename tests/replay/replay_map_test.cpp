// The map of a recording, made by one pass of the game: its total is the
// clock at which nuv-headless ends the same recording, and its moments are
// those of the game, in order: every life lost, the level completed and the
// final score, each at the clock the game reached it.
#include "replay/replay_map.h"

#include <gtest/gtest.h>

#include <string>

#include "support/file_text.h"

namespace nuv {
namespace {

KeyScript Fixture(const std::string& name) {
    return std::get<KeyScript>(ReadScript(testing::ReadFileText(std::string(NUV_SOURCE_DIR) + "/tests/" + name)));
}

TEST(MapReplay, ALevelCompletedThenEveryLifeLostToTheFinalScore) {
    const ReplayMap map = MapReplay(Fixture("web/fixtures/level.txt"));
    EXPECT_EQ(map.total, 154'623);  // nuv-headless tests/web/fixtures/level.txt: "clock":154623
    ASSERT_FALSE(map.moments.empty());
    int livesLost = 0;  // since the last level completed, which gives three lives again
    int levels = 0;
    for (std::size_t i = 0; i < map.moments.size(); ++i) {
        const ReplayMoment& moment = map.moments[i];
        if (i > 0) {
            EXPECT_LE(map.moments[i - 1].clock, moment.clock);
        }
        livesLost += moment.kind == ReplayMomentKind::LifeLost;
        if (moment.kind == ReplayMomentKind::LevelComplete) {
            ++levels;
            livesLost = 0;
        }
    }
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(livesLost, 3);  // the game ends with the third life lost on its last level
    EXPECT_EQ(map.moments.back().kind, ReplayMomentKind::FinalScore);
    EXPECT_LE(map.moments.back().clock, map.total);
}

TEST(MapReplay, AScriptWithoutKeysHasNoMomentsAndEndsAtOnce) {
    const ReplayMap map = MapReplay(std::get<KeyScript>(ReadScript("")));
    EXPECT_TRUE(map.moments.empty());
    EXPECT_EQ(map.total, 0);
}

}  // namespace
}  // namespace nuv
