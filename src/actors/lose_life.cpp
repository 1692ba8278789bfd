// What a contact costs: a tone and a life; while lives remain, the open trail
// is wiped out, the player goes back to where the trail left the line, and the
// zombies are let run on a little before play resumes.
#include "actors/lose_life.h"

#include <optional>

#include "actors/zombies.h"
#include "console/core/console.h"
#include "playfield/status_line.h"
#include "playfield/actor_style.h"
#include "playfield/game_state.h"
#include "playfield/join_glyph.h"
#include "playfield/line_walking.h"
#include "playfield/mend_counts.h"

namespace nuv {

namespace {

constexpr int kHitToneHertz = 330;
constexpr int kHitToneMs = 250;
constexpr int kZombieStepsAfterHit = 4;

void EraseTrailCell(const Position& at) {
    game.playfield[at] = Cell{kBlankGlyph, Free};
    WriteGlyphAt(at, kBlankGlyph, kCellColour);
}

// A trail cell laid beside the snake's body can carry an arm joined toward it.
// The walk back goes from a trail cell other than trailStart only on to the
// next trail cell, and from trailStart onto the line it left; never into the
// body.
bool KeepsToTrailBack(const Position& from, const Position& to) {
    const CellState state = game.playfield[to].state;
    if (state == SnakeBody) return false;
    return SamePosition(from, game.trailStart) || state == Trail;
}

void StepBack(Position& ahead, Position& cell) {
    const std::optional<Position> refused = FollowKeeping(ahead, cell, Hand::Right, KeepsToTrailBack);
    if (refused) mendCounts.eraseWalkKept.Add(game.playfield[*refused].state);
}

// Walks back from the player along the trail's glyphs and erases every cell
// after trailStart; the walk keeps to the trail and ends on trailStart. Should
// it still stand on anything but a trail cell (a glyph with an arm to a cell
// off the trail and no other way on), it stops there, and whatever trail it
// did not reach is erased by a sweep. Only Trail cells are ever erased, and
// the open trail is the only place where they exist.
void EraseTrailAfterStart() {
    Position cell = game.player;
    Position ahead = game.playerPrev;
    StepBack(ahead, cell);
    while (!SamePosition(cell, game.trailStart) && game.playfield[cell].state == Trail) {
        EraseTrailCell(cell);
        StepBack(ahead, cell);
    }
    if (!SamePosition(cell, game.trailStart)) mendCounts.eraseWalkLeftTrail.Add(game.playfield[cell].state);
    for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const Position at = MakePosition(row, column);
            if (game.playfield[at].state != Trail || SamePosition(at, game.trailStart)) continue;
            mendCounts.eraseSweptCells.Add(Trail);
            EraseTrailCell(at);
        }
    }
}

void RemoveOpenTrail() {
    if (game.trailZombieActive) {
        WriteGlyphAt(game.trailZombie, game.playfield[game.trailZombie].glyph, kCellColour);
        game.trailZombieActive = false;
    }
    const Position tail = game.snakeTail;
    const std::uint8_t tailGlyph = game.playfield[tail].glyph;
    WriteGlyphAt(game.player, game.playfield[game.player].glyph, kCellColour);
    EraseTrailAfterStart();
    game.drawing = false;

    // The line cell the trail left gets back the glyph it has without the
    // trail; the snake's tail must not lend it an arm.
    const Position start = game.trailStart;
    const bool maskTail = !SamePosition(game.snakeHead, tail);
    if (maskTail) game.playfield[tail].glyph = kTailMaskGlyph;
    game.playfield[start].glyph = JoinGlyph(start, start);
    if (maskTail) game.playfield[tail].glyph = tailGlyph;
    game.playfield[start].state = Line;
    WriteGlyphAt(start, game.playfield[start].glyph, kCellColour);

    game.player = start;
    game.playerPrev = game.trailStartPrev;
    game.playerHand = game.trailStartHand;
}

}  // namespace

void LoseLife() {
    PlayTone(kHitToneHertz, kHitToneMs);
    game.playerHit = false;
    game.lives = game.lives - 1;
    if (game.lives <= 0) return;

    if (game.drawing) RemoveOpenTrail();
    WriteGlyphAt(game.snakeHead, SnakeStyle.glyph, SnakeStyle.colour);
    WriteGlyphAt(game.player, PlayerStyle.glyph, PlayerStyle.colour);
    WriteGlyphAt(game.zombie1, game.playfield[game.zombie1].glyph, kCellColour);
    WriteGlyphAt(game.zombie2, game.playfield[game.zombie2].glyph, kCellColour);
    DrawStatus(game.covered, game.score, game.lives);
    game.leaveRequested = false;
    for (int step = 0; step < kZombieStepsAfterHit; ++step) MoveZombies();
}

}  // namespace nuv
