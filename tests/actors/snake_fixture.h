// A fresh first level with a seeded random source, and ways to lay a snake's
// body and walls into the grid exactly where a snake test needs them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "actors/snake.h"
#include "actors/snake_steps.h"
#include "playfield/random.h"
#include "playfield/game_state.h"
#include "playfield/glyphs.h"
#include "playfield/level_setup.h"
#include "support/game_fixture.h"
#include "support/grid_text.h"
#include "support/position_printing.h"
#include "support/trail_builder.h"

namespace nuv::testing {

inline constexpr std::uint32_t kSnakeSeed = 20261222;

class SnakeTest : public GameFixture {
protected:
    SnakeTest() {
        StartGame();
        SeedRandom(kSnakeSeed);
    }

public:
    // The box glyph with exactly these arms, from the one glyph table.
    static std::uint8_t GlyphWithArms(int arms) {
        for (const GlyphArms& entry : kBoxGlyphArms) {
            if (entry.arms == arms) return entry.glyph;
        }
        ADD_FAILURE() << "no box glyph has arms " << arms;
        return kBlankGlyph;
    }

    static int ArmToward(const Position& from, const Position& to) {
        if (to.row < from.row) return kArmUp;
        if (to.row > from.row) return kArmDown;
        if (to.column < from.column) return kArmLeft;
        return kArmRight;
    }

    static int Opposite(int arm) {
        switch (arm) {
            case kArmUp:
                return kArmDown;
            case kArmDown:
                return kArmUp;
            case kArmLeft:
                return kArmRight;
            default:
                return kArmLeft;
        }
    }

    // Replaces the snake by one laid along `tailToHead`, as its own moves would
    // leave it: the head's cell `Free` and blank, every other cell `SnakeBody`
    // with arms toward its neighbours in the chain, the tail also keeping its
    // arm straight back toward the cell trimmed before it. snakeLength counts
    // the body cells behind the head.
    static void LaySnake(const std::vector<Position>& tailToHead) {
        PlaceSnakeHead(tailToHead.back());
        for (std::size_t i = 0; i + 1 < tailToHead.size(); ++i) {
            const int ahead = ArmToward(tailToHead[i], tailToHead[i + 1]);
            const int behind = i == 0 ? Opposite(ahead) : ArmToward(tailToHead[i], tailToHead[i - 1]);
            game.playfield[tailToHead[i]] = Cell{GlyphWithArms(ahead | behind), SnakeBody};
        }
        game.playfield[tailToHead.back()] = Cell{kBlankGlyph, Free};
        game.snakeTail = tailToHead.front();
        game.snakeHead = tailToHead.back();
        game.snakeLength = static_cast<std::int32_t>(tailToHead.size()) - 1;
    }

    static void Claim(std::initializer_list<Position> cells) {
        for (const Position& cell : cells) game.playfield[cell] = Cell{kBlankGlyph, Claimed};
    }

    // Every cell around `at` that is not in `open` becomes claimed area.
    static void WallIn(const Position& at, std::initializer_list<Position> open = {}) {
        for (const Position step : {Position{0, 1}, Position{0, -1}, Position{1, 0}, Position{-1, 0}}) {
            const Position cell = at + step;
            bool keep = false;
            for (const Position& o : open) keep = keep || SamePosition(o, cell);
            if (!keep && game.playfield[cell].state != SnakeBody) Claim({cell});
        }
    }

    // One letter per call: the way the head went (R, L, D, U), or '.' for a
    // call that made no move.
    static std::string MoveSnakeRecordingPath(int calls) {
        std::string path;
        for (int i = 0; i < calls; ++i) {
            const Position before = game.snakeHead;
            MoveSnake();
            const Position d{game.snakeHead.row - before.row, game.snakeHead.column - before.column};
            if (d.column == 1 && d.row == 0) {
                path += 'R';
            } else if (d.column == -1 && d.row == 0) {
                path += 'L';
            } else if (d.row == 1 && d.column == 0) {
                path += 'D';
            } else if (d.row == -1 && d.column == 0) {
                path += 'U';
            } else if (d.row == 0 && d.column == 0) {
                path += '.';
            } else {
                path += '*';  // a reversal: the head jumped to the old tail
            }
        }
        return path;
    }

    // The body cells met walking from the tail along mutually joined glyphs to
    // the head, or -1 when the walk does not reach the head.
    static int ChainLengthFromTail() {
        Position at = game.snakeTail;
        Position from = at;
        for (int cells = 0; cells <= kInteriorCells; ++cells) {
            if (SamePosition(at, game.snakeHead)) return cells;
            const std::uint8_t glyph = game.playfield[at].glyph;
            bool stepped = false;
            for (const int arm : {kArmUp, kArmLeft, kArmRight, kArmDown}) {
                const Position next = at + StepOf(arm);
                if (!HasArm(glyph, arm) || SamePosition(next, from)) continue;
                const bool joined =
                    SamePosition(next, game.snakeHead) ||
                    (game.playfield[next].state == SnakeBody && HasArm(game.playfield[next].glyph, Opposite(arm)));
                if (!joined) continue;
                from = at;
                at = next;
                stepped = true;
                break;
            }
            if (!stepped) return -1;
        }
        return -1;
    }

    static Position StepOf(int arm) {
        switch (arm) {
            case kArmUp:
                return {-1, 0};
            case kArmDown:
                return {1, 0};
            case kArmLeft:
                return {0, -1};
            default:
                return {0, 1};
        }
    }

    static int BodyCellCount() { return CountCells(kInterior, SnakeBody); }
};

}  // namespace nuv::testing
