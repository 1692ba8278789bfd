#include "support/trail_builder.h"

#include <gtest/gtest.h>

#include "console/core/console.h"
#include "playfield/actor_style.h"
#include "playfield/game_state.h"
#include "playfield/glyphs.h"
#include "playfield/join_glyph.h"

namespace nuv::testing {

namespace {

// The glyph JoinGlyph gives `pos`, with the snake's tail hidden behind "%"
// when the snake is long enough for the player to mask it.
std::uint8_t JoinAsPlayer(const Position& pos, const Position& toward) {
    Cell& tail = game.playfield[game.snakeTail];
    const std::uint8_t tailGlyph = tail.glyph;
    if (game.snakeLength > 2) tail.glyph = kTailMaskGlyph;
    const std::uint8_t glyph = JoinGlyph(pos, toward);
    if (game.snakeLength > 2) tail.glyph = tailGlyph;
    return glyph;
}

// The player leaves `from` for `to`: `from` becomes a joined trail cell.
void StepOff(const Position& from, const Position& to) {
    Cell& cell = game.playfield[from];
    cell.glyph = JoinAsPlayer(from, to);
    cell.state = Trail;
    WriteGlyphAt(from, cell.glyph, kCellColour);
    game.playerPrev = from;
    game.player = to;
}

bool Adjacent(const Position& a, const Position& b) {
    const int rows = a.row - b.row;
    const int columns = a.column - b.column;
    return rows * rows + columns * columns == 1;
}

Position LineNeighbourJoining(const std::vector<Position>& path) {
    struct Look {
        Position step;
        int armBack;
    };
    constexpr Look kLooks[] = {{{-1, 0}, kArmDown}, {{0, -1}, kArmRight}, {{0, 1}, kArmLeft}, {{1, 0}, kArmUp}};
    for (const Look& look : kLooks) {
        const Position neighbour = path[0] + look.step;
        if (path.size() > 1 && SamePosition(neighbour, path[1])) continue;
        if (HasArm(game.playfield[neighbour].glyph, look.armBack)) return neighbour;
    }
    return path[0];
}

}  // namespace

std::vector<Position> TrailPath(std::initializer_list<Position> corners) {
    std::vector<Position> path;
    for (const Position& corner : corners) {
        if (path.empty()) {
            path.push_back(corner);
            continue;
        }
        const Position from = path.back();
        if (from.row != corner.row && from.column != corner.column) {
            ADD_FAILURE() << "leg (" << from.row << ", " << from.column << ") to (" << corner.row << ", "
                          << corner.column << ") is not straight";
            return path;
        }
        const Position step{(corner.row > from.row) - (corner.row < from.row),
                            (corner.column > from.column) - (corner.column < from.column)};
        for (Position at = from; !SamePosition(at, corner);) {
            at = at + step;
            path.push_back(at);
        }
    }
    return path;
}

void LayOpenTrail(const std::vector<Position>& path, const Position& comingFrom) {
    if (path.size() < 2) {
        ADD_FAILURE() << "a trail needs its line cell and at least one more cell";
        return;
    }
    game.player = path[0];
    game.playerPrev = comingFrom;
    game.trailStart = path[0];
    game.trailStartPrev = comingFrom;
    game.trailStartHand = game.playerHand;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (!Adjacent(path[i], path[i + 1]))
            ADD_FAILURE() << "trail cell " << i + 1 << " is not next to the one before";
        StepOff(path[i], path[i + 1]);
    }
    game.drawing = true;
    game.leaveRequested = true;
    WriteGlyphAt(game.player, PlayerStyle.glyph, PlayerStyle.colour);
}

void LayOpenTrail(const std::vector<Position>& path) { LayOpenTrail(path, LineNeighbourJoining(path)); }

void LayClosedTrail(const std::vector<Position>& path, const Position& comingFrom) {
    if (path.size() < 3) {
        ADD_FAILURE() << "a closed trail needs its two line cells and at least one cell between them";
        return;
    }
    LayOpenTrail(std::vector<Position>(path.begin(), path.end() - 1), comingFrom);
    game.drawing = false;
    game.leaveRequested = false;
    StepOff(game.player, path.back());
    Cell& landing = game.playfield[game.player];
    landing.glyph = JoinAsPlayer(game.player, game.player);
    landing.state = Trail;
    WriteGlyphAt(game.player, PlayerStyle.glyph, PlayerStyle.colour);
}

void LayClosedTrail(const std::vector<Position>& path) { LayClosedTrail(path, LineNeighbourJoining(path)); }

void PlaceSnakeHead(const Position& at) {
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            Cell& cell = game.playfield.At(row, column);
            if (cell.state != SnakeBody) continue;
            cell = Cell{kBlankGlyph, Free};
            WriteGlyphAt(MakePosition(row, column), kBlankGlyph, kCellColour);
        }
    }
    game.playfield[at] = Cell{SnakeStyle.glyph, SnakeBody};
    WriteGlyphAt(at, SnakeStyle.glyph, SnakeStyle.colour);
    game.snakeHead = at;
    game.snakeTail = at;
    game.snakeLength = 0;
}

}  // namespace nuv::testing
