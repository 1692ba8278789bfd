// The four walking rules, entry by entry against the left-hand and right-hand
// tables, and the direction test that picks the table column.
#include "playfield/line_walking.h"

#include <gtest/gtest.h>

#include <bit>
#include <string_view>

#include "playfield/game_state.h"
#include "playfield/glyphs.h"
#include "playfield/level_setup.h"
#include "support/game_fixture.h"
#include "support/position_printing.h"

namespace nuv::testing {
namespace {

using Rule = void (*)(Position&, Position&);

// One row of a rule table: where a walker on `glyph` goes when moving right,
// down, up and left, in words.
struct TableRow {
    std::uint8_t glyph;
    std::string_view movingRight, movingDown, movingUp, movingLeft;
};

constexpr TableRow kFollowLeftRows[] = {
    {BoxV, "stay", "down", "up", "stay"},     {BoxVL, "up", "down", "left", "stay"},
    {BoxDL, "down", "stay", "left", "stay"},  {BoxUR, "stay", "right", "stay", "up"},
    {BoxUH, "up", "right", "stay", "left"},   {BoxDH, "right", "stay", "left", "down"},
    {BoxVR, "stay", "right", "up", "down"},   {BoxH, "right", "stay", "stay", "left"},
    {BoxVH, "up", "right", "left", "down"},   {BoxUL, "up", "left", "stay", "stay"},
    {BoxDR, "stay", "stay", "right", "down"},
};

constexpr TableRow kFollowRightRows[] = {
    {BoxV, "stay", "down", "up", "stay"},     {BoxVL, "down", "left", "up", "stay"},
    {BoxDL, "down", "stay", "left", "stay"},  {BoxUR, "stay", "right", "stay", "up"},
    {BoxUH, "right", "left", "stay", "up"},   {BoxDH, "down", "stay", "right", "left"},
    {BoxVR, "stay", "down", "right", "up"},   {BoxH, "right", "stay", "stay", "left"},
    {BoxVH, "down", "left", "right", "up"},   {BoxUL, "up", "left", "stay", "stay"},
    {BoxDR, "stay", "stay", "right", "down"},
};

constexpr Position kCell{12, 40};

Position StepNamed(std::string_view word) {
    if (word == "up") return {-1, 0};
    if (word == "down") return {1, 0};
    if (word == "left") return {0, -1};
    if (word == "right") return {0, 1};
    return {0, 0};
}

// The cell a walker comes from to be moving in each table column.
struct Approach {
    std::string_view name;
    Position from;
};
constexpr Approach kApproaches[] = {
    {"moving right", {12, 39}},
    {"moving down", {11, 40}},
    {"moving up", {13, 40}},
    {"moving left", {12, 41}},
};

std::string_view Entry(const TableRow& row, int column) {
    const std::string_view entries[] = {row.movingRight, row.movingDown, row.movingUp, row.movingLeft};
    return entries[column];
}

class LineWalking : public GameFixture {
protected:
    // Walks one step by `rule` from `from` onto kCell, which carries `glyph`.
    Position StepOnto(Rule rule, std::uint8_t glyph, const Position& from, Position* prevAfter = nullptr) {
        game.playfield[kCell].glyph = glyph;
        Position pos = kCell;
        Position prev = from;
        rule(pos, prev);
        if (prevAfter) *prevAfter = prev;
        return pos;
    }

    // Every entry of a table: the step taken, and `prev` always the old cell.
    void ExpectTable(Rule rule, const TableRow (&rows)[11], bool crossesStraight) {
        for (const TableRow& row : rows) {
            for (int column = 0; column < 4; ++column) {
                const Approach& approach = kApproaches[column];
                SCOPED_TRACE(::testing::Message() << "glyph " << int{row.glyph} << ", " << approach.name);
                Position expected = kCell + StepNamed(Entry(row, column));
                if (crossesStraight && row.glyph == BoxVH) {
                    expected = MakePosition(2 * kCell.row - approach.from.row, 2 * kCell.column - approach.from.column);
                }
                Position prev;
                EXPECT_EQ(StepOnto(rule, row.glyph, approach.from, &prev), expected);
                EXPECT_EQ(prev, kCell);
            }
        }
    }
};

TEST_F(LineWalking, FollowLeftTakesEveryStepOfTheLeftHandTable) { ExpectTable(FollowLeft, kFollowLeftRows, false); }

TEST_F(LineWalking, FollowRightTakesEveryStepOfTheRightHandTable) { ExpectTable(FollowRight, kFollowRightRows, false); }

TEST_F(LineWalking, FollowLeftThroughIsFollowLeftButStraightAcrossACrossing) {
    ExpectTable(FollowLeftThrough, kFollowLeftRows, true);
}

TEST_F(LineWalking, FollowRightThroughIsFollowRightButStraightAcrossACrossing) {
    ExpectTable(FollowRightThrough, kFollowRightRows, true);
}

constexpr Rule kRules[] = {FollowLeft, FollowRight, FollowLeftThrough, FollowRightThrough};

TEST_F(LineWalking, AWalkerOnAGlyphWithoutArmsStaysWhateverItsDirection) {
    constexpr std::uint8_t kArmless[] = {' ', '.', 'o', '%', 0, 176, '#', '*'};
    for (Rule rule : kRules) {
        for (std::uint8_t glyph : kArmless) {
            for (const Approach& approach : kApproaches) {
                SCOPED_TRACE(::testing::Message() << "glyph " << int{glyph} << ", " << approach.name);
                Position prev;
                EXPECT_EQ(StepOnto(rule, glyph, approach.from, &prev), kCell);
                EXPECT_EQ(prev, kCell);
            }
        }
    }
}

TEST_F(LineWalking, APairWithoutDirectionStaysAndThenStaysAgain) {
    // prev equal to pos, two cells away in a row or a column: no direction at all,
    // on the crossing too, where the Through rules' straight step is its own cell.
    const Position noDirection[] = {kCell, {12, 38}, {10, 40}, {14, 40}};
    for (Rule rule : kRules) {
        for (const Position& from : noDirection) {
            SCOPED_TRACE(::testing::Message() << "from (" << from.row << ", " << from.column << ")");
            for (std::uint8_t glyph : {BoxH, BoxV, BoxDR, BoxUL}) {
                Position prev;
                EXPECT_EQ(StepOnto(rule, glyph, from, &prev), kCell);
                EXPECT_EQ(prev, kCell);
            }
        }
        Position prev;
        EXPECT_EQ(StepOnto(rule, BoxVH, kCell, &prev), kCell);
        EXPECT_EQ(prev, kCell);
    }
}

TEST_F(LineWalking, ColumnsAreComparedBeforeRows) {
    // A previous cell one column off counts as a horizontal move whatever its row.
    EXPECT_EQ(StepOnto(FollowRight, BoxH, {11, 39}), MakePosition(12, 41));
    EXPECT_EQ(StepOnto(FollowLeft, BoxH, {13, 41}), MakePosition(12, 39));
}

TEST_F(LineWalking, AWalkerThatRunsIntoAClosedSideStaysFromThenOn) {
    game.playfield[kCell].glyph = BoxVR;
    Position pos = kCell;
    Position prev = MakePosition(12, 39);
    FollowRight(pos, prev);
    EXPECT_EQ(pos, kCell);
    EXPECT_EQ(prev, kCell);
    FollowLeft(pos, prev);
    EXPECT_EQ(pos, kCell);
}

TEST_F(LineWalking, TheStartCellsOfTheFieldLeadAlongTheBorder) {
    StartGame();
    struct Case {
        Position pos, prev, expected;
    };
    constexpr Case kCases[] = {
        {{24, 40}, {24, 41}, {24, 39}},  // zombie 1's start, moving left
        {{1, 1}, {2, 1}, {1, 2}},        // the player's start, up the left border into the corner
        {{12, 80}, {13, 80}, {11, 80}},  // zombie 2's start, moving up
    };
    for (const Case& c : kCases) {
        for (Rule rule : {FollowLeft, FollowRight}) {
            Position pos = c.pos;
            Position prev = c.prev;
            rule(pos, prev);
            EXPECT_EQ(pos, c.expected);
            EXPECT_EQ(prev, c.pos);
        }
    }
}

// The branches a walk that keeps to its cells chooses among: every arm but the
// one back, the plain rule's step first and the other hand's step last; none
// where the plain rule stays.
TEST_F(LineWalking, BranchesStartWithTheRulesStepAndEndWithTheOtherHandsStep) {
    for (const TableRow& row : kFollowRightRows) {
        for (const Approach& approach : kApproaches) {
            SCOPED_TRACE(::testing::Message() << "glyph " << int{row.glyph} << ", " << approach.name);
            const Position right = StepOnto(FollowRight, row.glyph, approach.from);
            const Position left = StepOnto(FollowLeft, row.glyph, approach.from);
            const WalkBranches rightHand = BranchesOf(kCell, approach.from, Hand::Right);
            const WalkBranches leftHand = BranchesOf(kCell, approach.from, Hand::Left);
            if (SamePosition(right, kCell)) {
                EXPECT_EQ(rightHand.count, 0);
                EXPECT_EQ(leftHand.count, 0);
                continue;
            }
            EXPECT_EQ(rightHand.count, std::popcount(static_cast<unsigned>(ArmsOf(row.glyph))) - 1);
            ASSERT_EQ(leftHand.count, rightHand.count);
            EXPECT_EQ(rightHand.cells[0], right);
            EXPECT_EQ(rightHand.cells[static_cast<std::size_t>(rightHand.count - 1)], left);
            EXPECT_EQ(leftHand.cells[0], left);
        }
    }
}

TEST_F(LineWalking, AKeepingStepTakesTheNextBranchOnlyWhereThePlainStepIsRefused) {
    // Moving right into BoxVH: the right hand turns down, then goes straight
    // on, then turns up.
    game.playfield[kCell].glyph = BoxVH;
    const Position from = MakePosition(12, 39);
    struct Case {
        const char* name;
        bool (*keeps)(const Position&, const Position&);
        Position pos;
        bool turned;
    };
    const Case kCases[] = {
        {"everything kept", [](const Position&, const Position&) { return true; }, {13, 40}, false},
        {"down refused", [](const Position&, const Position& to) { return to.row != 13; }, {12, 41}, true},
        {"down and straight on refused", [](const Position&, const Position& to) { return to.row == 11; }, {11, 40},
         true},
        {"everything refused", [](const Position&, const Position&) { return false; }, {13, 40}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Position pos = kCell;
        Position prev = from;
        const std::optional<Position> refused = FollowKeeping(pos, prev, Hand::Right, c.keeps);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(prev, kCell);
        EXPECT_EQ(refused.has_value(), c.turned);
        if (refused) {
            EXPECT_EQ(*refused, MakePosition(13, 40));
        }
    }
}

}  // namespace
}  // namespace nuv::testing
