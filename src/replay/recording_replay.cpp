#include "replay/recording_replay.h"

#include "console/console.h"
#include "console/forwarding_console.h"
#include "console/recording/check_layer.h"
#include "flow/run_game.h"
#include "flow/status_line.h"
#include "playfield/game_state.h"

namespace nuv {

namespace {

// Takes each final score as the game hands it down, with the game's ticks.
class FinalScores final : public ForwardingConsole {
public:
    FinalScores(ConsolePlatform& below, std::uint32_t seed) : ForwardingConsole(below), seed_(seed) {}

    void Tick() { ++ticks_; }
    std::vector<ReplayedGame>& Games() { return games_; }

    void ReportGameResult(const GameResult& result) override {
        Below().ReportGameResult(result);
        if (result.moment != GameResult::Moment::FinalScore) return;
        games_.push_back({seed_, result.game, result.difficulty, result.score, result.level, result.covered,
                          CoveredShareText(result.covered), ticks_});
        ticks_ = 0;
    }

private:
    std::uint32_t seed_;
    std::int64_t ticks_ = 0;
    std::vector<ReplayedGame> games_;
};

}  // namespace

ReplayOutcome ReplayRecording(const KeyScript& recording, std::int64_t maxMs) {
    ResetGameState();
    const std::uint32_t seed = recording.seed.value_or(0);
    MemoryConsole console(seed, maxMs);
    for (const ScriptedKey& scripted : recording.keys) console.QueueScripted(scripted);
    CheckLayer checked(console, recording.checks,
                       [](const RecordedCheck& check) { throw RecordingMismatch{check.lineNumber}; });
    FinalScores scores(checked, seed);
    UseConsolePlatform(scores);

    ReplayOutcome outcome;
    SetTickObserver([&] { scores.Tick(); });
    try {
        InitConsole();
        GameOptions options;
        options.speed = recording.speed;
        RunGame(options);
    } catch (const ProgramExit&) {
        outcome.end = LastGameEnd() == GameEnd::Quit ? "quit" : "exit";
    } catch (const MemoryConsoleStop& stop) {
        outcome.end = stop.reason;
    } catch (const RecordingMismatch& mismatch) {
        outcome.end = "mismatch";
        outcome.mismatchLine = mismatch.lineNumber;
    }
    SetTickObserver({});
    if (outcome.end != "timeout" && !outcome.mismatchLine && checked.FirstUnmet() != nullptr) {
        outcome.end = "mismatch";
        outcome.mismatchLine = checked.FirstUnmet()->lineNumber;
    }
    outcome.games = std::move(scores.Games());
    return outcome;
}

}  // namespace nuv
