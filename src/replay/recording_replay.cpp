#include "replay/recording_replay.h"

#include "console/core/forwarding_console.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"
#include "playfield/random.h"
#include "playfield/status_line.h"
#include "replay/checked_run.h"

namespace nuv {

namespace {

// Every field of the game's state that a tick reads, but the playfield, which
// each level builds afresh: "state" and the fields' numbers on one line.
std::string StateText() {
    const Position positions[] = {game.player,          game.playerPrev,      game.playerDir,       game.trailStart,
                                  game.trailStartPrev,  game.zombie1,         game.zombie1Prev,     game.zombie2,
                                  game.zombie2Prev,     game.zombie1LoopMark, game.zombie2LoopMark, game.trailZombie,
                                  game.trailZombiePrev, game.snakeHead,       game.snakeTail,       game.snakeDir,
                                  game.snakeTarget};
    const std::int64_t numbers[] = {game.level,
                                    game.lives,
                                    game.score,
                                    game.covered,
                                    game.speed,
                                    game.playerHit,
                                    game.playerHand,
                                    game.leaveRequested,
                                    game.drawing,
                                    game.trailStartHand,
                                    game.zombie1LoopCheck,
                                    game.zombie2LoopCheck,
                                    game.zombie1LoopSteps,
                                    game.zombie2LoopSteps,
                                    game.trailZombieActive,
                                    game.snakeLength,
                                    game.snakeSavedLength,
                                    game.snakeChaseCount,
                                    game.snakeWanderCount,
                                    game.snakeRunLength,
                                    game.snakeStalled};
    std::string text = "state";
    for (const Position& at : positions) text += " " + std::to_string(at.row) + "," + std::to_string(at.column);
    for (const std::int64_t number : numbers) text += " " + std::to_string(number);
    return text + "\n";
}

// Takes each final score as the game hands it down, with the game's ticks,
// and what the game did to get there: the point of the random source and
// the state it started from, its speed, and each tick whose keys changed what the player
// does, with what they changed it to. Nothing else of the input reaches a
// game, so two games with the same play are the same game, however their
// recordings are dressed: keys before the start, keys flushed, keys that
// change nothing, comments and line endings are no part of it.
class FinalScores final : public ForwardingConsole {
public:
    FinalScores(ConsolePlatform& below, std::uint32_t seed, int lastGame)
        : ForwardingConsole(below), seed_(seed), lastGame_(lastGame) {}

    void Tick() { ++ticks_; }
    void PlayerInput(bool changed) {
        // The game's state once its first tick's keys were read: what a game
        // before it in the session left behind is part of where this one started.
        if (!started_) {
            play_ += StateText();
            started_ = true;
        }
        if (!changed) return;
        play_ += std::to_string(ticks_) + " " + std::to_string(game.playerDir.row) + " " +
                 std::to_string(game.playerDir.column) + (game.leaveRequested ? " leave\n" : "\n");
    }
    std::vector<ReplayedGame>& Games() { return games_; }

    void ReportGameStart(int gameNumber, int difficulty) override {
        Below().ReportGameStart(gameNumber, difficulty);
        const RandomPoint random = RandomNow();
        play_ = "random " + std::to_string(random.seed) + " " + std::to_string(random.taken) + " speed " +
                std::to_string(game.speed) + "\n";
        ticks_ = 0;
        started_ = false;
    }

    void ReportGameResult(const GameResult& result) override {
        Below().ReportGameResult(result);
        if (result.moment != GameResult::Moment::FinalScore) return;
        games_.push_back({seed_, result.game, result.difficulty, result.score, result.level, result.covered,
                          CoveredShareText(result.covered), ticks_, std::move(play_)});
        play_.clear();
        ticks_ = 0;
        if (lastGame_ > 0 && result.game >= lastGame_) throw MemoryConsoleStop{"enough"};
    }

private:
    std::uint32_t seed_;
    int lastGame_;
    std::int64_t ticks_ = 0;
    bool started_ = false;
    std::string play_;
    std::vector<ReplayedGame> games_;
};

}  // namespace

ReplayOutcome ReplayRecording(const KeyScript& recording, std::int64_t maxMs) {
    return ReplayRecording(recording, ReplayLimits{maxMs, 0});
}

ReplayOutcome ReplayRecording(const KeyScript& recording, const ReplayLimits& limits) {
    const std::uint32_t seed = recording.seed.value_or(0);
    MemoryConsole console(seed, limits.maxMs);
    for (const ScriptedKey& scripted : recording.keys) console.QueueScripted(scripted);
    CheckedRun run(console, recording.checks);
    FinalScores scores(run.Checked(), seed, limits.lastGame);

    SetTickObserver([&] { scores.Tick(); });
    SetInputObserver([&](bool changed) { scores.PlayerInput(changed); });
    const CheckedRunEnd end = run.Play(scores, recording.speed);
    SetInputObserver({});
    SetTickObserver({});

    ReplayOutcome outcome;
    outcome.end = end.end;
    outcome.mismatchLine = end.mismatchLine;
    outcome.games = std::move(scores.Games());
    return outcome;
}

}  // namespace nuv
