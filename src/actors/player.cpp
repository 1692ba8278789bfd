// One step of the player. What the step does depends on the state of the cell
// in front and on the player's mode; the table below is the whole of that
// decision, and the helpers in player_trail.cpp carry out the trail steps.
#include "actors/player.h"

#include "actors/contact.h"
#include "actors/player_trail.h"
#include "console/core/console.h"
#include "playfield/actor_style.h"
#include "playfield/game_state.h"
#include "playfield/line_walking.h"

namespace nuv {

namespace {

enum class StepAction {
    WalkLine,        // along a line, if the hand's walking rule goes there
    CloseTrail,      // back onto a line while drawing
    Refuse,          // the player stays
    BumpTrail,       // refused, and the trail zombie is let loose
    LayTrail,        // into the free interior
    LayTrailOnSnake  // onto the snake's body: a contact, but the step is made
};

// A mode condition of a rule: the flag must be set, clear, or either.
enum class Flag { Set, Clear, Either };

struct StepRule {
    CellState target;
    Flag drawing;
    Flag leaveRequested;
    StepAction action;
};

// The first rule that matches the target cell and the mode decides. While
// drawing, leaveRequested is always set, so the Line rows need no leave column.
constexpr StepRule kStepRules[] = {
    {Line, Flag::Clear, Flag::Either, StepAction::WalkLine},
    {Line, Flag::Set, Flag::Either, StepAction::CloseTrail},
    {Claimed, Flag::Either, Flag::Either, StepAction::Refuse},
    {Trail, Flag::Either, Flag::Either, StepAction::BumpTrail},
    {Free, Flag::Either, Flag::Clear, StepAction::Refuse},
    {Free, Flag::Either, Flag::Set, StepAction::LayTrail},
    {SnakeBody, Flag::Either, Flag::Clear, StepAction::Refuse},
    {SnakeBody, Flag::Either, Flag::Set, StepAction::LayTrailOnSnake},
};

bool Matches(Flag flag, bool value) { return flag == Flag::Either || (flag == Flag::Set) == value; }

StepAction ActionFor(CellState target) {
    for (const StepRule& rule : kStepRules) {
        if (rule.target == target && Matches(rule.drawing, game.drawing) &&
            Matches(rule.leaveRequested, game.leaveRequested)) {
            return rule.action;
        }
    }
    // Capture marks never outlive a capture; a cell like that is a wall.
    return StepAction::Refuse;
}

void TakeStep(const Position& from) {
    switch (ActionFor(game.playfield[game.player].state)) {
        case StepAction::WalkLine:
            if (LineStepAllowed(from)) {
                game.playerPrev = from;
            } else {
                game.player = from;
            }
            break;
        case StepAction::CloseTrail:
            player_trail::CloseTrail(from);
            break;
        case StepAction::Refuse:
            game.player = from;
            break;
        case StepAction::BumpTrail:
            player_trail::PlaceTrailZombie();
            game.player = from;
            break;
        case StepAction::LayTrail:
            player_trail::LayTrail(from, true);
            break;
        case StepAction::LayTrailOnSnake:
            game.playerHit = true;
            player_trail::LayTrail(from, false);
            break;
    }
}

}  // namespace

void MovePlayer() {
    // A long snake's tail hides its arm from the joins of this step: that arm
    // points at the cell the tail has just left, which may now be ours.
    const Position tail = game.snakeTail;
    const std::uint8_t tailGlyph = game.playfield[tail].glyph;
    if (game.snakeLength > 2) game.playfield[tail].glyph = kTailMaskGlyph;

    const Position from = game.player;
    game.player = game.player + game.playerDir;
    TakeStep(from);

    ReportContactAt(game.snakeHead);
    ReportContactAt(game.zombie1);
    ReportContactAt(game.zombie2);

    // After a completed level snake.length is 0 and the grid is new: nothing to restore.
    if (game.snakeLength > 2) game.playfield[tail].glyph = tailGlyph;

    WriteGlyphAt(from, game.playfield[from].glyph, kCellColour);
    WriteGlyphAt(game.player, PlayerStyle.glyph, PlayerStyle.colour);
}

bool LineStepAllowed(const Position& from) {
    if (SamePosition(game.player, game.playerPrev)) {
        // Straight back: the other hand retraces the same path.
        game.playerHand = game.playerHand == 0 ? 1 : 0;
        return true;
    }
    Position walker = from;
    Position came = game.playerPrev;
    if (game.playerHand == 0) {
        FollowRight(walker, came);
    } else {
        FollowLeft(walker, came);
    }
    return SamePosition(walker, game.player);
}

}  // namespace nuv
