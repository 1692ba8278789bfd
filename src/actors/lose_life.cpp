// What a contact costs: a tone and a life; while lives remain, the open trail
// is wiped out, the player goes back to where the trail left the line, and the
// zombies are let run on a little before play resumes.
#include "actors/lose_life.h"

#include "actors/zombies.h"
#include "console/console.h"
#include "flow/status_line.h"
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
    game.playfield[at] = Cell{BlankGlyph, Free};
    WriteGlyphAt(at, BlankGlyph, CellColour);
}

// Walks back from the player along the trail's glyphs and erases every cell
// after trailStart. The glyphs normally join only along the trail, and the
// walk then ends on trailStart. A trail cell laid beside the unmasked tail of
// a short snake can carry an arm off the trail, though; the walk therefore
// stops as soon as it stands on anything but a trail cell, and whatever trail
// it did not reach is erased by a sweep. Only Trail cells are ever erased, and
// the open trail is the only place where they exist.
void EraseTrailAfterStart() {
    Position cell = game.player;
    Position ahead = game.playerPrev;
    FollowRight(ahead, cell);
    while (!SamePosition(cell, game.trailStart) && game.playfield[cell].state == Trail) {
        EraseTrailCell(cell);
        FollowRight(ahead, cell);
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
        WriteGlyphAt(game.trailZombie, game.playfield[game.trailZombie].glyph, CellColour);
        game.trailZombieActive = false;
    }
    const Position tail = game.snakeTail;
    const std::uint8_t tailGlyph = game.playfield[tail].glyph;
    WriteGlyphAt(game.player, game.playfield[game.player].glyph, CellColour);
    EraseTrailAfterStart();
    game.drawing = false;

    // The line cell the trail left gets back the glyph it has without the
    // trail; the snake's tail must not lend it an arm.
    const Position start = game.trailStart;
    const bool maskTail = !SamePosition(game.snakeHead, tail);
    if (maskTail) game.playfield[tail].glyph = TailMaskGlyph;
    game.playfield[start].glyph = JoinGlyph(start, start);
    if (maskTail) game.playfield[tail].glyph = tailGlyph;
    game.playfield[start].state = Line;
    WriteGlyphAt(start, game.playfield[start].glyph, CellColour);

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
    WriteGlyphAt(game.zombie1, game.playfield[game.zombie1].glyph, CellColour);
    WriteGlyphAt(game.zombie2, game.playfield[game.zombie2].glyph, CellColour);
    DrawStatus(game.covered, game.score, game.lives);
    game.leaveRequested = false;
    for (int step = 0; step < kZombieStepsAfterHit; ++step) MoveZombies();
}

}  // namespace nuv
