// Laying and closing the player's trail, and completing a level.
#include "actors/player_trail.h"

#include "actors/player.h"
#include "console/core/console.h"
#include "playfield/status_line.h"
#include "playfield/actor_style.h"
#include "playfield/area_capture.h"
#include "playfield/game_result.h"
#include "playfield/game_state.h"
#include "playfield/join_glyph.h"
#include "playfield/level_setup.h"

namespace nuv {

namespace {

constexpr int kJingleHertz[] = {55, 110, 220, 440};
constexpr int kJingleToneMs = 500;
constexpr int kLevelPauseMs = 1500;
constexpr Position kFarAway{9999, 9999};
// A run length past every reversal threshold, so the snake hunts at once.
constexpr std::int32_t kHuntRunLength = 999;

void JoinAsTrail(const Position& cell, const Position& toward) {
    game.playfield[cell].glyph = JoinGlyph(cell, toward);
    game.playfield[cell].state = Trail;
}

void CompleteLevel() {
    game.score = game.score + game.covered + (game.covered - kLevelQuota);
    ReportCurrentGameResult(GameResult::Moment::LevelComplete);
    DrawStatus(game.covered, game.score, game.lives);
    PlayLevelJingle();
    Pause(kLevelPauseMs);
    ClearScreen();
    game.lives = 3;
    SetupLevel();
    WaitKey();
}

}  // namespace

void PlayLevelJingle() {
    for (const int hertz : kJingleHertz) PlayTone(hertz, kJingleToneMs);
}

namespace player_trail {

void LayTrail(const Position& from, bool ontoFree) {
    if (!game.drawing) {
        if (ontoFree) game.snakeRunLength = kHuntRunLength;
        game.snakeTarget = kFarAway;
        game.trailStart = from;
        game.trailStartPrev = game.playerPrev;
        game.trailStartHand = game.playerHand;
    }
    JoinAsTrail(from, game.player);
    game.drawing = true;
    game.playerPrev = from;
}

void PlaceTrailZombie() {
    if (game.trailZombieActive) return;
    game.trailZombieActive = true;
    game.trailZombie = game.trailStart;
    game.trailZombiePrev = game.trailStartPrev;
    WriteGlyphAt(game.trailZombie, ZombieStyle.glyph, ZombieStyle.colour);
}

void CloseTrail(const Position& from) {
    game.drawing = false;
    game.leaveRequested = false;
    JoinAsTrail(from, game.player);
    WriteGlyphAt(from, game.playfield[from].glyph, kCellColour);
    WriteGlyphAt(game.player, PlayerStyle.glyph, PlayerStyle.colour);
    // The landing cell joins the line on both sides and the last trail cell.
    JoinAsTrail(game.player, game.player);
    CaptureArea();

    if (game.trailZombieActive) {
        WriteGlyphAt(game.trailZombie, game.playfield[game.trailZombie].glyph, kCellColour);
        game.trailZombieActive = false;
    }
    if (game.covered >= kLevelQuota) {
        // player.prev keeps the start value of the new level.
        CompleteLevel();
        return;
    }
    DrawStatus(game.covered, game.score, game.lives);
    game.playerPrev = from;
}

}  // namespace player_trail
}  // namespace nuv
