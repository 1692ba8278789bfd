#include "replay/replay_map.h"

#include <algorithm>

#include "console/core/forwarding_console.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"
#include "replay/checked_run.h"

namespace nuv {

namespace {

// Notes the results the game hands down at the clock they come at.
class MomentNotes final : public ForwardingConsole {
public:
    MomentNotes(ConsolePlatform& below, const MemoryConsole& clock, ReplayMap& map)
        : ForwardingConsole(below), clock_(clock), map_(map) {}

    void Note(ReplayMomentKind kind, int level) {
        map_.moments.push_back({clock_.Clock(), kind, game.gameNumber, level});
    }

    void ReportGameResult(const GameResult& result) override {
        Note(result.moment == GameResult::Moment::LevelComplete ? ReplayMomentKind::LevelComplete
                                                                : ReplayMomentKind::FinalScore,
             result.level);
        Below().ReportGameResult(result);
    }

private:
    const MemoryConsole& clock_;
    ReplayMap& map_;
};

std::int64_t LastEventMs(const KeyScript& recording) {
    std::int64_t last = 0;
    for (const ScriptedKey& line : recording.keys) last = std::max(last, line.ReleaseTime().ms);
    return last;
}

}  // namespace

ReplayMap MapReplay(const KeyScript& recording) {
    ReplayMap map;
    MemoryConsole console(recording.seed.value_or(0), LastEventMs(recording) + kMapBeyondLastKeyMs);
    for (const ScriptedKey& line : recording.keys) console.QueueScripted(line);
    CheckedRun run(console, recording.checks);
    MomentNotes notes(run.Checked(), console, map);
    SetHitObserver([&] { notes.Note(ReplayMomentKind::LifeLost, game.level); });
    run.Play(notes, recording.speed);
    SetHitObserver({});
    map.total = console.Clock();
    // The game's state is left as a run found it: zeroed.
    ResetGameState();
    return map;
}

}  // namespace nuv
