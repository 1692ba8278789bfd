#include "replay/recording_replay.h"

#include <algorithm>

#include "console/core/forwarding_console.h"
#include "console/script/timed_input_queue.h"
#include "flow/run_game.h"
#include "playfield/status_line.h"
#include "replay/checked_run.h"

namespace nuv {

namespace {

// Takes each final score as the game hands it down, with the game's ticks and
// the input's moment then: no event stamped later can have reached that game.
class FinalScores final : public ForwardingConsole {
public:
    FinalScores(ConsolePlatform& below, const MemoryConsole& input, std::uint32_t seed, int lastGame)
        : ForwardingConsole(below), input_(input), seed_(seed), lastGame_(lastGame) {}

    struct Finished {
        ReplayedGame game;
        ScriptTime moment;
    };

    void Tick() { ++ticks_; }
    std::vector<Finished>& Games() { return games_; }

    void ReportGameResult(const GameResult& result) override {
        Below().ReportGameResult(result);
        if (result.moment != GameResult::Moment::FinalScore) return;
        const ReplayedGame game{seed_,
                                result.game,
                                result.difficulty,
                                result.score,
                                result.level,
                                result.covered,
                                CoveredShareText(result.covered),
                                ticks_};
        games_.push_back({game, input_.InputMoment()});
        ticks_ = 0;
        if (lastGame_ > 0 && result.game >= lastGame_) throw MemoryConsoleStop{"enough"};
    }

private:
    const MemoryConsole& input_;
    std::uint32_t seed_;
    int lastGame_;
    std::int64_t ticks_ = 0;
    std::vector<Finished> games_;
};

// One event of the play: "<ms>:<query> <type> <down> <vk> <scan> <char> <state>".
void AppendEvent(std::string& play, const TimedEvent& timed) {
    const ConsoleKeyEvent& key = timed.event.key;
    const std::int64_t fields[] = {static_cast<std::int64_t>(timed.event.type),
                                   key.bKeyDown ? 1 : 0,
                                   key.wVirtualKeyCode,
                                   key.wVirtualScanCode,
                                   key.uChar.AsciiChar,
                                   key.dwControlKeyState};
    play += std::to_string(timed.at.ms) + ":" + std::to_string(timed.at.query);
    for (const std::int64_t field : fields) play += " " + std::to_string(field);
    play += '\n';
}

// The script's events as the input queue orders them: by moment, and in the
// order of their lines among equal moments.
std::vector<TimedEvent> OrderedEvents(const std::vector<ScriptedKey>& keys) {
    std::vector<TimedEvent> events;
    events.reserve(keys.size() * 2);
    for (const ScriptedKey& line : keys) {
        const LineEvents lineEvents = EventsOfLine(line);
        events.insert(events.end(), lineEvents.events, lineEvents.events + lineEvents.count);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.at < b.at; });
    return events;
}

}  // namespace

std::string_view PlayOf(const ReplayOutcome& outcome, const ReplayedGame& game) {
    return std::string_view(outcome.play).substr(0, game.playLength);
}

ReplayOutcome ReplayRecording(const KeyScript& recording, std::int64_t maxMs) {
    return ReplayRecording(recording, ReplayLimits{maxMs, 0});
}

ReplayOutcome ReplayRecording(const KeyScript& recording, const ReplayLimits& limits) {
    const std::uint32_t seed = recording.seed.value_or(0);
    MemoryConsole console(seed, limits.maxMs);
    for (const ScriptedKey& scripted : recording.keys) console.QueueScripted(scripted);
    CheckedRun run(console, recording.checks);
    FinalScores scores(run.Checked(), console, seed, limits.lastGame);

    SetTickObserver([&] { scores.Tick(); });
    const CheckedRunEnd end = run.Play(scores, recording.speed);
    SetTickObserver({});

    ReplayOutcome outcome;
    outcome.end = end.end;
    outcome.mismatchLine = end.mismatchLine;
    outcome.play = "seed " + std::to_string(seed) + " speed " +
                   (recording.speed ? std::to_string(*recording.speed) : std::string("none")) + "\n";
    // Each game's play ends behind the last event that was available when it
    // reached its final score, read by then or not. No later event can have
    // changed it: the game learns of an event only once it is available (the
    // check layer sleeps whole, so none wakes the game from a sleep early).
    const std::vector<TimedEvent> events = OrderedEvents(recording.keys);
    std::size_t next = 0;
    for (FinalScores::Finished& finished : scores.Games()) {
        for (; next < events.size() && events[next].at <= finished.moment; ++next) {
            AppendEvent(outcome.play, events[next]);
        }
        finished.game.playLength = outcome.play.size();
        outcome.games.push_back(std::move(finished.game));
    }
    return outcome;
}

}  // namespace nuv
