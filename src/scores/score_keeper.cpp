#include "scores/score_keeper.h"

#include "base/message_text.h"
#include "base/utc_date.h"

namespace nuv {

ScoreKeeper::ScoreKeeper(ConsolePlatform& below, ScoreStore& store, KeeperSetup setup)
    : ForwardingConsole(below), store_(store), setup_(std::move(setup)) {}

void ScoreKeeper::ReportGameStart(int gameNumber, int difficulty) {
    Below().ReportGameStart(gameNumber, difficulty);
    ShowPanel(difficulty, std::nullopt);
}

void ScoreKeeper::ReportGameResult(const GameResult& result) {
    Below().ReportGameResult(result);
    if (result.moment != GameResult::Moment::FinalScore) return;
    const auto notKept = [&](const std::string& why) {
        notKept_.push_back(why);
        ShowPanel(result.difficulty, GamePlacing{GamePlacing::Kind::NotKept, result.game, 0});
    };
    if (!setup_.session) {
        notKept("the session could not be recorded (" + setup_.sessionFailure + ")");
        return;
    }
    if (setup_.sessionStopped) {
        if (const std::optional<std::string> why = setup_.sessionStopped()) {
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
    const ScoreAddition addition = store_.Add(entry);
    if (addition.setAside) setAside_.push_back(*addition.setAside);
    if (addition.notKept) {
        notKept(*addition.notKept);
        return;
    }
    ShowPanel(result.difficulty, GamePlacing{addition.rank > 0 ? GamePlacing::Kind::Ranked : GamePlacing::Kind::NotRanked,
                                             result.game, addition.rank});
}

void ScoreKeeper::ShowPanel(int difficulty, const std::optional<GamePlacing>& placing) {
    std::vector<ScoreEntry> best;
    if (setup_.tableShown) {
        const auto table = store_.Read();
        // An unreadable table is said at exit; the panel then lists nothing.
        if (const auto* readable = std::get_if<ScoreTable>(&table)) best = EntriesAt(*readable, difficulty);
    }
    Below().ShowSidePanel(ScorePanelLines(difficulty, best, placing));
}

bool ScoreKeeper::ReportAtExit(std::ostream& errors) const {
    for (const std::string& line : setAside_) errors << "nuv: " << EscapeText(line) << "\n";
    // One line, however many games it was: the reason is the same.
    if (!notKept_.empty()) {
        errors << "nuv: the score was not kept: " << EscapeText(notKept_.back()) << "\n";
    }
    return notKept_.empty();
}

}  // namespace nuv
