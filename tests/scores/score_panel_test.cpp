// The side panel's lines: the best games at a difficulty, and how the game
// just ended placed.
#include "scores/score_panel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace nuv {
namespace {

ScoreEntry Entry(int score, std::string name) {
    return {3, score, 1, "10.00", "2026-01-01 00:00:00", 1, std::move(name), "nuv 1.1", "/s.rec", {}};
}

struct PanelCase {
    const char* name;
    std::vector<ScoreEntry> best;
    std::optional<GamePlacing> placing;
    std::vector<std::string> expected;
};

const PanelCase kPanels[] = {
    {"no games and none ended: nothing to show", {}, std::nullopt, {}},
    {"the best, scores right-aligned under each other",
     {Entry(12000, "ada"), Entry(950, "bob")},
     std::nullopt,
     {"Best at speed 3", " 1 12000 ada", " 2   950 bob"}},
    {"a name escaped as listings escape it",
     {Entry(5, "eve\x1b[2J\\")},
     std::nullopt,
     {"Best at speed 3", " 1 5 eve\\x1b[2J\\\\"}},
    {"a game that ranked",
     {Entry(700, "bob")},
     GamePlacing{GamePlacing::Kind::Ranked, 2, 1},
     {"Best at speed 3", " 1 700 bob", "", "Game 2: rank 1"}},
    {"a game that did not make the ten", {Entry(700, "bob")}, GamePlacing{GamePlacing::Kind::NotRanked, 4, 0},
     {"Best at speed 3", " 1 700 bob", "", "Game 4: not ranked"}},
    {"a game not kept, with no table to list",
     {},
     GamePlacing{GamePlacing::Kind::NotKept, 1, 0},
     {"Best at speed 3", "", "Game 1: not kept"}},
};

TEST(ScorePanel, ListsTheBestAtTheDifficultyAndHowTheLastGamePlaced) {
    for (const PanelCase& test : kPanels) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ScorePanelLines(3, test.best, test.placing), test.expected);
    }
}

TEST(ScorePanel, RanksRunFromOneToTen) {
    std::vector<ScoreEntry> best;
    for (int i = 10; i >= 1; --i) best.push_back(Entry(i * 100, "p"));
    const std::vector<std::string> lines = ScorePanelLines(3, best, std::nullopt);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[1], " 1 1000 p");
    EXPECT_EQ(lines[10], "10  100 p");
}

}  // namespace
}  // namespace nuv
