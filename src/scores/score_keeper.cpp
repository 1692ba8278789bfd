#include "scores/score_keeper.h"

#include <algorithm>

#include "base/message_text.h"
#include "base/utc_date.h"
#include "console/core/field_box.h"
#include "console/core/signal_notice.h"

namespace nuv {

namespace {

constexpr const char* kLockWaitNotice = "waiting for another NUV to save its score";

// "1", "1 and 2", "1 to 4 and 7": runs of consecutive numbers.
std::string GameNumbers(const std::vector<int>& games) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < games.size();) {
        std::size_t j = i;
        while (j + 1 < games.size() && games[j + 1] == games[j] + 1) ++j;
        std::string part = std::to_string(games[i]);
        if (j == i + 1) {
            parts.push_back(part);
            part = std::to_string(games[j]);
        } else if (j > i) {
            part += " to " + std::to_string(games[j]);
        }
        parts.push_back(part);
        i = j + 1;
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return (games.size() == 1 ? "game " : "games ") + text;
}

}  // namespace

std::string NotKeptLines(const std::vector<std::pair<int, std::string>>& games) {
    std::vector<std::pair<std::string, std::vector<int>>> byReason;
    for (const auto& [game, why] : games) {
        // Named apart: the page's compiler (clang 14) cannot capture a structured binding.
        const std::string& reason = why;
        auto found = std::find_if(byReason.begin(), byReason.end(), [&](const auto& r) { return r.first == reason; });
        if (found == byReason.end()) {
            byReason.push_back({why, {game}});
        } else {
            found->second.push_back(game);
        }
    }
    std::string lines;
    for (const auto& [why, numbers] : byReason) {
        lines += "nuv: the score was not kept: " + GameNumbers(numbers) + ": " + EscapeText(why) + "\n";
    }
    return lines;
}

ScoreKeeper::ScoreKeeper(ConsolePlatform& below, ScoreStore& store, KeeperSetup setup)
    : ForwardingConsole(below), store_(store), setup_(std::move(setup)) {}

void ScoreKeeper::ReportGameStart(int gameNumber, int difficulty) {
    Below().ReportGameStart(gameNumber, difficulty);
    difficulty_ = difficulty;
    placing_.reset();
    ShowPanel(difficulty, std::nullopt);
}

void ScoreKeeper::NoteStoppedRecording() {
    if (stoppedShown_ || !setup_.sessionStopped || difficulty_ == 0) return;
    if (!setup_.sessionStopped()) return;
    stoppedShown_ = true;
    ShowPanel(difficulty_, placing_);
}

void ScoreKeeper::Sleep(int milliseconds) {
    NoteStoppedRecording();
    Below().Sleep(milliseconds);
}

int ScoreKeeper::SleepUntilInput(int milliseconds) {
    NoteStoppedRecording();
    return Below().SleepUntilInput(milliseconds);
}

ScoreAddition ScoreKeeper::AddWaiting(const ScoreEntry& entry) {
    // Should a signal end the program during the wait, it still says what was
    // lost: this game, and those the session had lost already.
    std::vector<std::pair<int, std::string>> lostGames = notKept_;
    lostGames.emplace_back(entry.game, "the program ended while it waited for the score table's lock");
    const std::string lost = NotKeptLines(lostGames);
    std::optional<FieldBox> notice;
    LockWait wait;
    wait.limitMs = setup_.lockWaitMs;
    wait.clock = [this] { return Below().TickCount(); };
    wait.began = [&] {
        SetSignalExitNotice(lost);
        notice.emplace(std::vector<std::string_view>{kLockWaitNotice});
        notice->Draw(Below());
        Below().Present();
    };
    wait.sleep = [this](int ms) { Below().Sleep(ms); };
    const ScoreAddition addition = store_.Add(entry, &wait);
    if (notice) {
        SetSignalExitNotice("");
        notice->Lift(Below());
        Below().Present();
    }
    return addition;
}

void ScoreKeeper::ReportGameResult(const GameResult& result) {
    Below().ReportGameResult(result);
    if (result.moment != GameResult::Moment::FinalScore) return;
    const auto notKept = [&](const std::string& why) {
        notKept_.emplace_back(result.game, why);
        placing_ = GamePlacing{GamePlacing::Kind::NotKept, result.game, 0};
        ShowPanel(result.difficulty, placing_);
    };
    if (!setup_.session) {
        notKept("the session could not be recorded (" + setup_.sessionFailure + ")");
        return;
    }
    const auto& check = setup_.sessionChecked ? setup_.sessionChecked : setup_.sessionStopped;
    if (check) {
        if (const std::optional<std::string> why = check()) {
            stoppedShown_ = true;
            notKept(*why);
            return;
        }
    }
    ScoreEntry entry;
    entry.difficulty = result.difficulty;
    entry.score = result.score;
    entry.level = result.level;
    entry.coveredShare = setup_.coveredShare(result.covered);
    // A recording's date without its " UTC": the table says once that its dates are UTC.
    entry.date = UtcDateTimeNow();
    entry.game = result.game;
    entry.name = setup_.name;
    entry.version = setup_.version;
    entry.session = *setup_.session;
    if (setup_.sessionProof) entry.proof = setup_.sessionProof();
    const ScoreAddition addition = AddWaiting(entry);
    if (addition.setAside) setAside_.push_back(*addition.setAside);
    if (addition.notKept) {
        notKept(*addition.notKept);
        return;
    }
    placing_ = GamePlacing{addition.rank > 0 ? GamePlacing::Kind::Ranked : GamePlacing::Kind::NotRanked, result.game,
                           addition.rank};
    ShowPanel(result.difficulty, placing_);
}

void ScoreKeeper::ShowPanel(int difficulty, const std::optional<GamePlacing>& placing) {
    std::vector<ScoreEntry> best;
    if (setup_.tableShown) {
        const auto table = store_.Read();
        // An unreadable table is said at exit; the panel then lists nothing.
        if (const auto* readable = std::get_if<ScoreTable>(&table)) best = EntriesAt(*readable, difficulty);
    }
    std::vector<std::string> lines = ScorePanelLines(difficulty, best, placing);
    if (stoppedShown_) {
        if (lines.empty()) lines.push_back("Best at speed " + std::to_string(difficulty));
        lines.emplace_back();
        lines.push_back(kRecordingStoppedPanelLine);
    }
    Below().ShowSidePanel(lines);
}

bool ScoreKeeper::ReportAtExit(std::ostream& errors) const {
    for (const std::string& line : setAside_) errors << "nuv: " << EscapeText(line) << "\n";
    errors << NotKeptLines(notKept_);
    return notKept_.empty();
}

}  // namespace nuv
