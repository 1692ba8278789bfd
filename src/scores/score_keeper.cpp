#include "scores/score_keeper.h"

#include <chrono>
#include <ctime>

#include "base/message_text.h"

namespace nuv {

std::string EntryDateNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

ScoreKeeper::ScoreKeeper(ConsolePlatform& below, ScoreStore& store, KeeperSetup setup)
    : ForwardingConsole(below), store_(store), setup_(std::move(setup)) {}

void ScoreKeeper::ReportGameResult(const GameResult& result) {
    Below().ReportGameResult(result);
    if (result.moment != GameResult::Moment::FinalScore) return;
    lastRank_ = 0;
    if (!setup_.session) {
        notKept_.push_back("the session could not be recorded (" + setup_.sessionFailure + ")");
        return;
    }
    ScoreEntry entry;
    entry.difficulty = result.difficulty;
    entry.score = result.score;
    entry.level = result.level;
    entry.coveredShare = setup_.coveredShare(result.covered);
    entry.date = EntryDateNow();
    entry.game = result.game;
    entry.name = setup_.name;
    entry.version = setup_.version;
    entry.session = *setup_.session;
    const ScoreAddition addition = store_.Add(entry);
    if (addition.setAside) setAside_.push_back(*addition.setAside);
    if (addition.notKept) notKept_.push_back(*addition.notKept);
    lastRank_ = addition.rank;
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
