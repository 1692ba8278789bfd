#include "server/game_verifier.h"

#include <unordered_map>
#include <variant>

#include "console/recording/parted_recording.h"
#include "console/script/key_script.h"
#include "console/script/timed_input_queue.h"
#include "replay/recording_replay.h"
#include "server/recording_digest.h"

namespace nuv::server {

namespace {

// Why the script's input is past the budget, or nothing. Counted on the
// script's own lines before any of it is replayed, so that a recording past
// it costs no replay at all.
std::string PastTheBudget(const KeyScript& script, const VerifyLimits& limits) {
    std::size_t events = 0;
    std::unordered_map<std::int64_t, std::size_t> atMoment;
    for (const ScriptedKey& line : script.keys) {
        const LineEvents lineEvents = EventsOfLine(line);
        events += static_cast<std::size_t>(lineEvents.count);
        if (events > limits.maxEvents) {
            return "the recording holds more than " + std::to_string(limits.maxEvents) +
                   " input events, the most one may hold";
        }
        for (int i = 0; i < lineEvents.count; ++i) {
            const std::int64_t ms = lineEvents.events[i].at.ms;
            if (++atMoment[ms] > limits.maxEventsAtOneMoment) {
                return "the recording holds more than " + std::to_string(limits.maxEventsAtOneMoment) +
                       " input events at one millisecond of the game's clock (" + std::to_string(ms) +
                       "), the most one may hold";
            }
        }
    }
    return {};
}

}  // namespace

VerifiedGames Verify(std::string_view recording, const VerifyLimits& limits) {
    VerifiedGames verified;
    auto read = ReadScript(recording);
    if (const auto* error = std::get_if<ScriptError>(&read)) {
        verified.error = error->message;
        return verified;
    }
    const KeyScript& script = std::get<KeyScript>(read);
    if (!script.recording) {
        verified.error = "not a recording: its first line must be '# nuv recording 1'";
        return verified;
    }
    if (std::string why = PastTheBudget(script, limits); !why.empty()) {
        verified.error = std::move(why);
        return verified;
    }
    // The same replay that nuv --verify-scores trusts: the game's own code, its
    // results taken from the game, the check lines only saying where it parts.
    const ReplayOutcome outcome = ReplayRecording(script, limits.maxPlayMs);
    if (outcome.mismatchLine) {
        verified.error = "the recording is " + PartedRecordingText(*outcome.mismatchLine, script.version);
        return verified;
    }
    if (outcome.end == "timeout") {
        verified.error = "the replay passes the limit of play (ten hours of the game's clock)";
        return verified;
    }
    for (const ReplayedGame& game : outcome.games) {
        verified.games.push_back({game.game, game.seed, game.difficulty, game.score, game.level, game.coveredShare,
                                  game.ticks, RecordingDigest(game.play)});
    }
    if (verified.games.empty()) verified.error = "the recording holds no finished game";
    return verified;
}

}  // namespace nuv::server
