// The cascade of extra enemy steps: one fresh lot per row reached, the
// thresholds of the table, and a contact that stops the rows after it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "actors/snake.h"
#include "actors/zombies.h"
#include "flow/extra_steps.h"
#include "playfield/random.h"
#include "playfield/game_state.h"

namespace nuv {
namespace {

std::vector<int> movesRun;
int hitAfterRow = -1;

template <int Row>
void RecordMove() {
    movesRun.push_back(Row);
    if (Row == hitAfterRow) game.playerHit = true;
}

// The game's own thresholds with movers that record which row ran.
std::array<ExtraStep, 6> RecordingRows() {
    std::array<ExtraStep, 6> rows = kExtraSteps;
    void (*const recorders[6])() = {RecordMove<1>, RecordMove<2>, RecordMove<3>,
                                    RecordMove<4>, RecordMove<5>, RecordMove<6>};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].mover = recorders[i];
    return rows;
}

TEST(ExtraSteps, RowsAlternateZombiesAndSnakeFromThreshold4To9) {
    const int thresholds[] = {4, 5, 6, 7, 8, 9};
    for (std::size_t i = 0; i < kExtraSteps.size(); ++i) {
        EXPECT_EQ(kExtraSteps[i].threshold, thresholds[i]);
        EXPECT_EQ(kExtraSteps[i].mover, i % 2 == 0 ? &MoveZombies : &MoveSnake);
    }
}

// Replays the cascade's rule with a generator of its own, to know which rows
// a seed must run and how many lots it must draw.
struct Expected {
    std::vector<int> rows;
    int lots = 0;
};

Expected ExpectedCascade(std::uint32_t seed, int level, int hitRow) {
    std::mt19937 reference(seed);
    Expected expected;
    bool hit = false;
    for (int row = 1; row <= 6; ++row) {
        const auto lot = static_cast<int>((static_cast<std::uint64_t>(reference()) * level) >> 32);
        ++expected.lots;
        if (lot < row + 3 || hit) break;
        expected.rows.push_back(row);
        hit = row == hitRow;
    }
    return expected;
}

struct CascadeCase {
    int level;
    int hitRow;  // the row whose mover makes a contact, -1 for none
};

TEST(ExtraSteps, EachRowReachedDrawsAFreshLotAgainstTheLevel) {
    constexpr CascadeCase kCases[] = {{1, -1}, {4, -1}, {5, -1}, {7, -1}, {10, -1}, {12, -1}, {12, 1}, {12, 3}};
    const auto rows = RecordingRows();
    for (const CascadeCase& c : kCases) {
        int rowsSeen[7] = {};
        for (std::uint32_t seed = 0; seed < 400; ++seed) {
            SCOPED_TRACE(::testing::Message() << "level " << c.level << " seed " << seed);
            game = GameState{};
            game.level = c.level;
            hitAfterRow = c.hitRow;
            movesRun.clear();
            SeedRandom(seed);
            RunExtraSteps(rows);
            const Expected expected = ExpectedCascade(seed, c.level, c.hitRow);
            ASSERT_EQ(movesRun, expected.rows);
            // The next draw must be the generator's output right after the cascade's lots.
            std::mt19937 reference(seed);
            reference.discard(static_cast<unsigned long long>(expected.lots));
            ASSERT_EQ(Random(1 << 30), static_cast<std::int32_t>(reference() >> 2));
            for (int row : movesRun) ++rowsSeen[row];
        }
        // No row below its lowest level ever runs.
        for (int row = 1; row <= 6; ++row) {
            if (c.level <= row + 3) {
                EXPECT_EQ(rowsSeen[row], 0) << "level " << c.level << " row " << row;
            }
        }
    }
}

TEST(ExtraSteps, OnLevel5OnlyTheFirstRowRunsAboutOneTimeInFive) {
    const auto rows = RecordingRows();
    int runs = 0;
    constexpr int kTicks = 5000;
    SeedRandom(77);
    for (int tick = 0; tick < kTicks; ++tick) {
        game = GameState{};
        game.level = 5;
        hitAfterRow = -1;
        movesRun.clear();
        RunExtraSteps(rows);
        ASSERT_LE(movesRun.size(), 1u);
        runs += static_cast<int>(movesRun.size());
    }
    EXPECT_NEAR(runs, kTicks / 5, kTicks / 25);
}

TEST(ExtraSteps, AContactBeforeTheCascadeStillDrawsTheFirstLotAndRunsNothing) {
    const auto rows = RecordingRows();
    game = GameState{};
    game.level = 12;
    game.playerHit = true;
    movesRun.clear();
    SeedRandom(5);
    RunExtraSteps(rows);
    EXPECT_TRUE(movesRun.empty());
    std::mt19937 reference(5);
    reference.discard(1);
    EXPECT_EQ(Random(1 << 30), static_cast<std::int32_t>(reference() >> 2));
}

}  // namespace
}  // namespace nuv
