#include "scores/score_listing.h"

#include "base/message_text.h"
#include "console/recording/parted_recording.h"
#include "console/script/script_file.h"
#include "replay/recording_replay.h"

namespace nuv {

namespace {

std::string Padded(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string EntryLine(int rank, const ScoreEntry& e) {
    return Padded(std::to_string(rank), 4) + "  " + Padded(std::to_string(e.score), 6) + "  level " +
           std::to_string(e.level) + "  " + Padded(e.coveredShare, 6) + "%  " + e.date + " UTC  " + EscapeText(e.name) +
           "  game " + std::to_string(e.game) + "  " + EscapeText(e.session);
}

}  // namespace

std::string ScoreListing(const ScoreTable& table, std::optional<int> difficulty) {
    std::string text;
    for (int d = Difficulty::kSlowest; d <= Difficulty::kFastest; ++d) {
        if (difficulty && *difficulty != d) continue;
        text += "Difficulty " + std::to_string(d) + "\n";
        const std::vector<ScoreEntry> entries = EntriesAt(table, d);
        if (entries.empty()) text += "     no games yet\n";
        for (std::size_t i = 0; i < entries.size(); ++i) text += EntryLine(static_cast<int>(i) + 1, entries[i]) + "\n";
    }
    return text;
}

std::optional<std::string> VerifyEntry(const ScoreEntry& entry) {
    auto read = ReadScriptFileAt(entry.session);
    if (const auto* error = std::get_if<ScriptError>(&read)) {
        if (error->lineNumber == 0) return "its recording cannot be read: " + error->message;
        return "its recording is refused: " + error->message;
    }
    const KeyScript& script = std::get<KeyScript>(read);
    const ReplayOutcome outcome = ReplayRecording(script);
    if (outcome.mismatchLine) return "its recording is " + PartedRecordingText(*outcome.mismatchLine, script.version);
    for (const ReplayedGame& game : outcome.games) {
        if (game.game != entry.game) continue;
        if (game.score == entry.score && game.difficulty == entry.difficulty && game.level == entry.level &&
            game.coveredShare == entry.coveredShare) {
            return std::nullopt;
        }
        return "its game " + std::to_string(entry.game) + " replays to " + std::to_string(game.score) +
               " at difficulty " + std::to_string(game.difficulty) + ", level " + std::to_string(game.level) + ", " +
               game.coveredShare + "%";
    }
    return "its recording holds no final score of game " + std::to_string(entry.game);
}

bool VerifyScores(const ScoreTable& table, std::ostream& out) {
    bool all = true;
    for (int d = Difficulty::kSlowest; d <= Difficulty::kFastest; ++d) {
        const std::vector<ScoreEntry> entries = EntriesAt(table, d);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ScoreEntry& e = entries[i];
            const std::optional<std::string> fault = VerifyEntry(e);
            all = all && !fault;
            out << "difficulty " << d << " rank " << i + 1 << " score " << e.score << " (" << EscapeText(e.name)
                << ", game " << e.game << " of " << EscapeText(e.session)
                << "): " << (fault ? "FAILED, " + *fault : std::string("replays to its score")) << "\n";
        }
    }
    return all;
}

}  // namespace nuv
