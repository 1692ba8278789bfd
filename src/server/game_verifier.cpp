#include "server/game_verifier.h"

#include <variant>

#include "console/recording/parted_recording.h"
#include "console/script/key_script.h"
#include "replay/recording_replay.h"
#include "server/recording_digest.h"

namespace nuv::server {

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
    std::vector<DigestCut> plays;
    for (const ReplayedGame& game : outcome.games) {
        verified.games.push_back(
            {game.game, game.seed, game.difficulty, game.score, game.level, game.coveredShare, game.ticks, ""});
        plays.push_back({game.playLength, "game " + std::to_string(game.game) + "\n"});
    }
    const std::vector<std::string> keys = PrefixDigests(outcome.play, plays);
    for (std::size_t i = 0; i < keys.size(); ++i) verified.games[i].key = keys[i];
    if (verified.games.empty()) verified.error = "the recording holds no finished game";
    return verified;
}

}  // namespace nuv::server
