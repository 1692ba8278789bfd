#include "playfield/game_result.h"

#include "base/difficulty.h"
#include "console/core/console.h"
#include "playfield/game_state.h"

namespace nuv {

namespace {

int CurrentDifficulty() { return Difficulty::OfSpeed(game.speed).Choice(); }

}  // namespace

GameResult CurrentGameResult(GameResult::Moment moment) {
    GameResult result;
    result.moment = moment;
    result.game = game.gameNumber;
    result.difficulty = CurrentDifficulty();
    result.score = game.score;
    result.level = game.level;
    result.covered = game.covered;
    return result;
}

void ReportCurrentGameResult(GameResult::Moment moment) { ReportGameResult(CurrentGameResult(moment)); }

void ReportCurrentGameStart() { ReportGameStart(game.gameNumber, CurrentDifficulty()); }

}  // namespace nuv
