#include "scores/score_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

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

std::vector<std::optional<std::string>> VerifySession(const std::string& path, const std::vector<ScoreEntry>& entries) {
    std::vector<std::optional<std::string>> faults(entries.size());
    const auto failAllOpen = [&](const std::string& why) {
        for (std::optional<std::string>& fault : faults) {
            if (!fault) fault = why;
        }
    };
    std::string bytes;
    {
        const ScriptFile file = OpenScriptFile(path);
        if (!file) {
            failAllOpen("its recording cannot be read: " + SystemReason(errno));
            return faults;
        }
        char block[1 << 16];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, file.get())) > 0;) bytes.append(block, n);
        if (std::ferror(file.get())) {
            failAllOpen("its recording cannot be read: " + SystemReason(errno));
            return faults;
        }
    }
    // An entry that names its proof is checked against the very bytes it was
    // kept from, and replayed from those alone: what the session wrote after
    // it cannot prove or disprove it.
    bool allProved = true;
    std::uint64_t replayed = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<BytesProof>& proof = entries[i].proof;
        if (!proof) {
            allProved = false;
        } else if (bytes.size() < proof->bytes) {
            faults[i] = "its recording is changed since the score was kept: it holds " + std::to_string(bytes.size()) +
                        " bytes of the " + std::to_string(proof->bytes) + " it had";
        } else if (!BeginsWithProved(bytes, *proof)) {
            faults[i] = "its recording is changed since the score was kept: its first " + std::to_string(proof->bytes) +
                        " bytes are not those the score was kept from";
        } else {
            replayed = std::max(replayed, proof->bytes);
        }
    }
    if (allProved) bytes.resize(static_cast<std::size_t>(replayed));
    int lastGame = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!faults[i]) lastGame = std::max(lastGame, entries[i].game);
    }
    if (lastGame == 0) return faults;
    auto read = ReadScript(bytes);
    if (const auto* error = std::get_if<ScriptError>(&read)) {
        failAllOpen("its recording is refused: " + error->message);
        return faults;
    }
    const KeyScript& script = std::get<KeyScript>(read);
    // As the session was played: with no limit on the game's clock, and no
    // further than the last game that an entry names.
    const ReplayOutcome outcome = ReplayRecording(script, ReplayLimits{kNoClockLimit, lastGame});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (faults[i]) continue;
        const ScoreEntry& entry = entries[i];
        const auto game = std::find_if(outcome.games.begin(), outcome.games.end(),
                                       [&](const ReplayedGame& g) { return g.game == entry.game; });
        if (game == outcome.games.end()) {
            faults[i] = outcome.mismatchLine
                            ? "its recording is " + PartedRecordingText(*outcome.mismatchLine, script.version)
                            : "its recording holds no final score of game " + std::to_string(entry.game);
        } else if (game->score != entry.score || game->difficulty != entry.difficulty || game->level != entry.level ||
                   game->coveredShare != entry.coveredShare) {
            faults[i] = "its game " + std::to_string(entry.game) + " replays to " + std::to_string(game->score) +
                        " at difficulty " + std::to_string(game->difficulty) + ", level " +
                        std::to_string(game->level) + ", " + game->coveredShare + "%";
        }
    }
    return faults;
}

std::optional<std::string> VerifyEntry(const ScoreEntry& entry) {
    return VerifySession(entry.session, {entry}).front();
}

bool VerifyScores(const ScoreTable& table, std::ostream& out) {
    // Each session file is read and replayed once, for all the entries that name it.
    std::map<std::string, std::vector<std::size_t>> bySession;
    for (std::size_t i = 0; i < table.entries.size(); ++i) bySession[table.entries[i].session].push_back(i);
    std::vector<std::optional<std::string>> faults(table.entries.size());
    for (const auto& [path, indices] : bySession) {
        std::vector<ScoreEntry> entries;
        for (const std::size_t i : indices) entries.push_back(table.entries[i]);
        const std::vector<std::optional<std::string>> found = VerifySession(path, entries);
        for (std::size_t k = 0; k < indices.size(); ++k) faults[indices[k]] = found[k];
    }
    bool all = true;
    int rank = 0;
    int difficulty = 0;
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const ScoreEntry& e = table.entries[i];
        rank = e.difficulty == difficulty ? rank + 1 : 1;
        difficulty = e.difficulty;
        const std::optional<std::string>& fault = faults[i];
        all = all && !fault;
        out << "difficulty " << e.difficulty << " rank " << rank << " score " << e.score << " (" << EscapeText(e.name)
            << ", game " << e.game << " of " << EscapeText(e.session)
            << "): " << (fault ? "FAILED, " + *fault : std::string("replays to its score")) << "\n";
    }
    return all;
}

}  // namespace nuv
