// What the score keeper says at exit: each game not kept, with its number and
// why, one line per reason; nothing for the games it kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "console/memory/memory_console.h"
#include "scores/score_keeper.h"

namespace nuv {
namespace {

namespace fs = std::filesystem;

TEST(NotKeptLines, NameEachReasonOnceWithItsGames) {
    struct Case {
        std::vector<std::pair<int, std::string>> games;
        std::string lines;
    };
    const Case cases[] = {
        {{}, ""},
        {{{3, "full"}}, "nuv: the score was not kept: game 3: full\n"},
        {{{1, "full"}, {2, "full"}}, "nuv: the score was not kept: games 1 and 2: full\n"},
        {{{1, "full"}, {2, "full"}, {3, "full"}, {4, "locked"}, {5, "full"}, {7, "full"}},
         "nuv: the score was not kept: games 1 to 3, 5 and 7: full\n"
         "nuv: the score was not kept: game 4: locked\n"},
        {{{1, "a\x1b[2J"}}, "nuv: the score was not kept: game 1: a\\x1b[2J\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(NotKeptLines(c.games), c.lines);
}

// Four games: kept, stopped recording, a folder flush that fails, kept. Only
// the two lost are said, each with its own reason.
TEST(ScoreKeeper, SaysEveryGameNotKeptAndNoneThatWas) {
    const std::string folder = ::testing::TempDir() + "nuv_keeper_" + std::to_string(::getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    int writes = 0;
    ScoreStoreHooks hooks;
    hooks.write = [&](storage::WriteStep step) {
        if (step == storage::WriteStep::TemporaryCreated) ++writes;
        return step == storage::WriteStep::FolderFlushed && writes == 2 ? EIO : 0;
    };
    ScoreStore store(folder, hooks);
    MemoryConsole console;
    int game = 0;
    KeeperSetup setup;
    setup.name = "ada";
    setup.version = "nuv test";
    setup.coveredShare = [](int) { return std::string("1.00"); };
    setup.session = folder + "/session.rec";
    setup.sessionChecked = [&]() -> std::optional<std::string> {
        if (game == 2) return std::string("the recording stopped: it was removed");
        return std::nullopt;
    };
    ScoreKeeper keeper(console, store, setup);
    for (game = 1; game <= 4; ++game) {
        keeper.ReportGameStart(game, 3);
        keeper.ReportGameResult({GameResult::Moment::FinalScore, game, 3, 100 * game, 1, 10});
    }
    std::ostringstream errors;
    EXPECT_FALSE(keeper.ReportAtExit(errors));
    EXPECT_EQ(errors.str(),
              "nuv: the score was not kept: game 2: the recording stopped: it was removed\n"
              "nuv: the score was not kept: game 3: cannot flush the folder \"" +
                  folder + "\": " + std::strerror(EIO) + "\n");
    const auto table = store.Read();
    ASSERT_TRUE(std::holds_alternative<ScoreTable>(table));
    std::vector<int> kept;
    for (const ScoreEntry& entry : std::get<ScoreTable>(table).entries) kept.push_back(entry.game);
    EXPECT_EQ(kept, (std::vector<int>{4, 1}));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace nuv
