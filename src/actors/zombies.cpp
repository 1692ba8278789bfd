// The two zombies that circle the lines in opposite directions, and the trail
// zombie that runs along an open trail. Zombies are never stored in the grid:
// each step draws the cell it leaves back with its own glyph and draws the
// zombie over the cell it reaches.
#include "actors/zombies.h"

#include <optional>
#include <utility>

#include "actors/contact.h"
#include "console/core/console.h"
#include "playfield/actor_style.h"
#include "playfield/game_state.h"
#include "playfield/line_walking.h"
#include "playfield/mend_counts.h"
#include "playfield/start_heading.h"

namespace nuv {

namespace {

using WalkingRule = void (*)(Position&, Position&);

// What tells zombie 1 from zombie 2 besides its state: its rules, and whether
// it turns round after being relocated.
struct ZombieWays {
    WalkingRule ordinaryRule;
    // Keeps the zombie on its course across a trail and off a line it reaches
    // from a retired one, where the ordinary rule would turn it aside.
    WalkingRule crossingRule;
    bool turnsAfterRelocation;
};

constexpr ZombieWays kZombieWays[kZombieCount] = {
    {FollowRight, FollowLeftThrough, false},
    {FollowLeft, FollowRightThrough, true},
};

// On a closed circuit the count reaches the circuit's length when the zombie is
// back on its mark; a check that has counted more than this is given up.
constexpr std::int32_t kLoopStepLimit = 80;

// A walker is its cell and the cell it came from: at most five states per
// cell. A walk over a grid that does not change under it and that has taken
// more steps than that has repeated a state, so it goes round for ever (a ring
// of trail cells); an open trail, a simple path, is left long before.
constexpr int kLongestTrailWalk = 5 * kGridRows * kGridColumns;

bool IsLineOrTrail(const Position& at) {
    const CellState state = game.playfield[at].state;
    return state == Line || state == Trail;
}

bool InField(const Position& at) { return at.row >= 1 && at.row <= 24 && at.column >= 1 && at.column <= 80; }

// The first line or trail cell straight above the snake's head; false where the
// column holds none up to row 1, so the scan never runs into the margin.
bool FindCellAboveSnake(Position& found) {
    found = game.snakeHead;
    if (!InField(found)) {
        mendCounts.relocationNoCellAboveHead.Add(game.playfield[found].state);
        return false;
    }
    while (!IsLineOrTrail(found)) {
        if (found.row == 1) {
            mendCounts.relocationNoCellAboveHead.Add(game.playfield[found].state);
            return false;
        }
        found.row = found.row - 1;
    }
    return true;
}

// Sets the walker off from the cell found: along the line where its glyph
// leads on, otherwise standing on it as if it had come up from below.
void SetOffFrom(const Position& found, Position& walker, Position& walkerPrev) {
    walker = found;
    walkerPrev = found;
    if (const std::optional<Position> step = StartHeadingOf(game.playfield[found].glyph)) {
        walker = found + *step;
    } else {
        walkerPrev = found + kDown;
    }
}

// The open trail's ends: the cell where it left the line, and its last cell,
// from which it leads onto the player's own.
bool IsOpenTrailEnd(const Position& at) {
    return SamePosition(at, game.trailStart) || SamePosition(at, game.playerPrev);
}

// A trail cell laid beside the snake's body can carry an arm joined toward it.
// The walk along the open trail goes from a cell between the trail's ends only
// on to the next trail cell, and from an end on along the trail or off it
// there; never into the body.
bool KeepsToOpenTrail(const Position& from, const Position& to) {
    const CellState state = game.playfield[to].state;
    if (state == SnakeBody) return false;
    return IsOpenTrailEnd(from) || state == Trail;
}

// Runs the walker along the open trail until it is off it; false where a step
// stays on a trail cell or the walk does not end.
bool WalkOffTrail(Position& walker, Position& walkerPrev) {
    for (int steps = 0; game.playfield[walker].state == Trail; ++steps) {
        const Position before = walker;
        const std::optional<Position> refused = FollowKeeping(walker, walkerPrev, Hand::Right, KeepsToOpenTrail);
        if (refused) mendCounts.relocationTrailWalkKept.Add(game.playfield[*refused].state);
        if (SamePosition(walker, before)) {
            mendCounts.relocationTrailWalkStuck.Add(game.playfield[walker].state);
            return false;
        }
        if (steps == kLongestTrailWalk) {
            mendCounts.relocationTrailWalkEndless.Add(game.playfield[walker].state);
            return false;
        }
    }
    return true;
}

// Finds the zombie's new place on the line straight above the snake's head.
// Returns false, leaving pos and prev as they were, where no such place can be
// found: no line or trail between the head and row 1, or a walk along the open
// trail that stalls on a trail cell or does not end.
bool PlaceAboveSnake(Position& pos, Position& prev) {
    Position found;
    if (!FindCellAboveSnake(found)) return false;
    const bool foundOnTrail = game.playfield[found].state == Trail;

    Position walker;
    Position walkerPrev;
    SetOffFrom(found, walker, walkerPrev);
    if (foundOnTrail && !WalkOffTrail(walker, walkerPrev)) return false;

    pos = walker;
    prev = walkerPrev;
    return true;
}

// The check is over; the zombie is put above the snake instead of stepping.
// Where no place is found it keeps its cell and its heading for this call and
// walks on from there; zombie 2 is turned round only together with a new place,
// or it would head back the way it came.
void Relocate(const ZombieFields& zombie, const ZombieWays& ways) {
    zombie.loopCheck = false;
    if (PlaceAboveSnake(zombie.at, zombie.prev) && ways.turnsAfterRelocation) std::swap(zombie.at, zombie.prev);
}

bool OnLoopMark(const ZombieFields& zombie) { return zombie.loopCheck && SamePosition(zombie.at, zombie.loopMark); }

// A step from a Line cell: the only kind of step the loop check counts.
void StepFromLine(const ZombieFields& zombie, const ZombieWays& ways) {
    Position& pos = zombie.at;
    Position& prev = zombie.prev;

    if (game.playfield[prev].state == Claimed) {
        zombie.loopCheck = false;
        ways.crossingRule(pos, prev);
    } else if (zombie.loopCheck && zombie.loopSteps > kLoopStepLimit) {
        zombie.loopCheck = false;
        ways.ordinaryRule(pos, prev);
    } else if (zombie.loopCheck) {
        zombie.loopSteps = zombie.loopSteps + 1;
        if (OnLoopMark(zombie)) {
            Relocate(zombie, ways);
        } else {
            ways.ordinaryRule(pos, prev);
        }
    } else {
        ways.ordinaryRule(pos, prev);
    }
}

void StepZombie(const ZombieFields& zombie, const ZombieWays& ways) {
    Position& pos = zombie.at;
    Position& prev = zombie.prev;
    WriteGlyphAt(pos, game.playfield[pos].glyph, kCellColour);

    switch (game.playfield[pos].state) {
        case Line:
            StepFromLine(zombie, ways);
            break;
        case Trail:
            ways.crossingRule(pos, prev);
            break;
        default:
            if (OnLoopMark(zombie)) {
                Relocate(zombie, ways);
            } else {
                ways.ordinaryRule(pos, prev);
            }
            break;
    }

    WriteGlyphAt(pos, ZombieStyle.glyph, ZombieStyle.colour);
    ReportContactAt(pos);
}

bool KeepsOffBody(const Position&, const Position& to) { return game.playfield[to].state != SnakeBody; }

// Two cells per call, by the hand the player had when the trail began; a
// contact on the first cell ends the call. Where the hand's rule would follow
// an arm of a trail cell into the snake's body, the zombie keeps to the trail.
void StepTrailZombie() {
    const Hand hand = game.trailStartHand == 0 ? Hand::Right : Hand::Left;
    for (int step = 0; step < 2; ++step) {
        WriteGlyphAt(game.trailZombie, game.playfield[game.trailZombie].glyph, kCellColour);
        const std::optional<Position> refused =
            FollowKeeping(game.trailZombie, game.trailZombiePrev, hand, KeepsOffBody);
        if (refused) mendCounts.trailZombieKept.Add(game.playfield[*refused].state);
        WriteGlyphAt(game.trailZombie, ZombieStyle.glyph, ZombieStyle.colour);
        if (ReportContactAt(game.trailZombie)) return;
    }
}

}  // namespace

void MoveZombies() {
    for (int i = 0; i < kZombieCount; ++i) StepZombie(ZombieFieldsOf(i), kZombieWays[i]);
    if (game.trailZombieActive) StepTrailZombie();
}

void RelocateZombie(Position& pos, Position& prev) { PlaceAboveSnake(pos, prev); }

}  // namespace nuv
