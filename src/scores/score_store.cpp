#include "scores/score_store.h"

#include "base/utc_date.h"

namespace nuv {

namespace {

// "20261225-111422", for the name an unreadable table is kept under.
std::string Stamp() {
    std::string stamp;
    for (const char c : UtcDateTimeNow()) {
        if (c == ' ') stamp += '-';
        if (c >= '0' && c <= '9') stamp += c;
    }
    return stamp;
}

}  // namespace

ScoreStore::ScoreStore(std::string folder, ScoreStoreHooks hooks)
    : folder_(std::move(folder)), tablePath_(storage::JoinPath(folder_, kScoreTableName)), hooks_(std::move(hooks)) {}

std::variant<ScoreTable, std::string> ScoreStore::Read() const {
    auto bytes = storage::ReadWholeFile(tablePath_);
    if (const auto* why = std::get_if<std::string>(&bytes)) return *why;
    const auto& text = std::get<std::optional<std::string>>(bytes);
    if (!text) return ScoreTable{};
    auto table = ReadScoreTable(*text);
    if (const auto* why = std::get_if<std::string>(&table)) return "the score table \"" + tablePath_ + "\": " + *why;
    return table;
}

ScoreAddition ScoreStore::Add(const ScoreEntry& entry) {
    ScoreAddition addition;
    auto notKept = [&](const std::string& why) {
        addition.notKept = why;
        return addition;
    };
    if (auto why = storage::MakeFolder(folder_)) return notKept(*why);
    if (hooks_.beforeLock) hooks_.beforeLock();
    auto lock = storage::LockFile(storage::JoinPath(folder_, kScoreLockName), true);
    if (const auto* why = std::get_if<std::string>(&lock)) return notKept(*why);

    ScoreTable table;
    auto bytes = storage::ReadWholeFile(tablePath_);
    if (const auto* why = std::get_if<std::string>(&bytes)) return notKept(*why);
    if (const auto& text = std::get<std::optional<std::string>>(bytes)) {
        auto read = ReadScoreTable(*text);
        if (auto* readable = std::get_if<ScoreTable>(&read)) {
            table = std::move(*readable);
        } else {
            const std::string aside = tablePath_ + ".unreadable-" + Stamp();
            if (auto why = storage::RenameFile(tablePath_, aside)) return notKept(*why);
            addition.setAside = "the score table \"" + tablePath_ + "\" could not be read (" +
                                std::get<std::string>(read) + "): it was kept as \"" + aside +
                                "\" and a new one started";
        }
    }
    addition.rank = AddScoreEntry(table, entry);
    if (addition.rank == 0) return addition;
    if (auto why = storage::ReplaceFileContents(tablePath_, ScoreTableText(table), hooks_.write)) {
        addition.rank = 0;
        return notKept(*why);
    }
    return addition;
}

}  // namespace nuv
