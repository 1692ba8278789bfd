#include "scores/score_store.h"

#include <algorithm>
#include <charconv>

#include "base/utc_date.h"

namespace nuv {

namespace {

// "20261225-111422", for the name an unreadable table is kept under.
std::string Stamp(const std::string& dateTime) {
    std::string stamp;
    for (const char c : dateTime) {
        if (c == ' ') stamp += '-';
        if (c >= '0' && c <= '9') stamp += c;
    }
    return stamp;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The counter at the end of "scores.txt.unreadable-20261225-111422-3"; 0 for
// a name without one, as older versions wrote them.
std::uint64_t SetAsideCounter(const std::string& name) {
    const std::string_view stamp = std::string_view(name).substr(std::string_view(kSetAsidePrefix).size());
    if (std::count(stamp.begin(), stamp.end(), '-') < 2) return 0;
    const std::string_view digits = stamp.substr(stamp.rfind('-') + 1);
    std::uint64_t counter = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), counter);
    return error == std::errc() && end == digits.data() + digits.size() ? counter : 0;
}

std::vector<storage::FolderEntry> Listed(const std::string& folder) {
    auto listed = storage::ListFolder(folder);
    if (auto* entries = std::get_if<std::vector<storage::FolderEntry>>(&listed)) return std::move(*entries);
    return {};
}

// A killed writer's temporary stays until someone removes it; under the
// table's lock no writer is between its write and its rename but this one,
// so one whose process has ended is a leftover.
void RemoveStaleTemporaries(const std::string& folder) {
    for (const storage::FolderEntry& entry : Listed(folder)) {
        if (!StartsWith(entry.name, kTemporaryPrefix)) continue;
        const std::string_view digits = std::string_view(entry.name).substr(std::string_view(kTemporaryPrefix).size());
        std::uint64_t pid = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        const bool named = error == std::errc() && end == digits.data() + digits.size();
        if (named && storage::ProcessRuns(pid)) continue;
        storage::RemoveFile(storage::JoinPath(folder, entry.name));
    }
}

}  // namespace

std::vector<std::string> SetAsideTables(const std::string& folder) {
    std::vector<std::string> names;
    for (const storage::FolderEntry& entry : Listed(folder)) {
        if (StartsWith(entry.name, kSetAsidePrefix)) names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::uint64_t ca = SetAsideCounter(a);
        const std::uint64_t cb = SetAsideCounter(b);
        return ca != cb ? ca < cb : a < b;
    });
    return names;
}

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

ScoreAddition ScoreStore::Add(const ScoreEntry& entry, const LockWait* wait) {
    ScoreAddition addition;
    auto notKept = [&](const std::string& why) {
        addition.rank = 0;
        addition.notKept = why;
        return addition;
    };
    if (auto why = storage::MakeFolder(folder_)) return notKept(*why);
    if (hooks_.beforeLock) hooks_.beforeLock();
    const std::string lockPath = storage::JoinPath(folder_, kScoreLockName);
    auto lock = storage::LockFile(lockPath, wait == nullptr);
    if (wait != nullptr) {
        // A trial lock creates no file: the first game of a folder makes it here.
        if (const auto* why = std::get_if<std::string>(&lock)) {
            if (auto made = storage::LockFile(lockPath, true); std::holds_alternative<std::string>(made)) {
                return notKept(*why);
            } else {
                lock = std::move(made);
            }
        }
        bool told = false;
        const std::uint32_t start = wait->clock();
        for (;;) {
            const auto* held = std::get_if<std::unique_ptr<storage::FileLock>>(&lock);
            if (held == nullptr || *held != nullptr) break;
            if (!told) {
                told = true;
                if (wait->began) wait->began();
            }
            if (wait->clock() - start >= static_cast<std::uint32_t>(wait->limitMs)) {
                return notKept("the score table's lock \"" + lockPath + "\" was held by another program for " +
                               std::to_string(wait->limitMs / 1000) + " s");
            }
            wait->sleep(100);
            lock = storage::LockFile(lockPath, false);
        }
    }
    if (const auto* why = std::get_if<std::string>(&lock)) return notKept(*why);
    RemoveStaleTemporaries(folder_);

    ScoreTable table;
    std::optional<std::string> before;
    auto bytes = storage::ReadWholeFile(tablePath_);
    if (const auto* why = std::get_if<std::string>(&bytes)) return notKept(*why);
    if (const auto& text = std::get<std::optional<std::string>>(bytes)) {
        auto read = ReadScoreTable(*text);
        if (auto* readable = std::get_if<ScoreTable>(&read)) {
            table = std::move(*readable);
            before = *text;
        } else {
            // Named for the moment and a counter above every other set-aside's,
            // so that none replaces another, however close together.
            const std::vector<std::string> asides = SetAsideTables(folder_);
            const std::uint64_t counter = asides.empty() ? 1 : SetAsideCounter(asides.back()) + 1;
            const std::string aside =
                storage::JoinPath(folder_, kSetAsidePrefix + Stamp(hooks_.now ? hooks_.now() : UtcDateTimeNow()) + "-" +
                                               std::to_string(counter));
            if (auto why = storage::RenameFile(tablePath_, aside)) return notKept(*why);
            addition.setAside = "the score table \"" + tablePath_ + "\" could not be read (" +
                                std::get<std::string>(read) + "): it was kept as \"" + aside +
                                "\" and a new one started";
            // The newest few are kept, and with them the sessions they name.
            for (std::size_t i = 0; i + kSetAsidesKept < asides.size() + 1; ++i) {
                storage::RemoveFile(storage::JoinPath(folder_, asides[i]));
            }
        }
    }
    addition.rank = AddScoreEntry(table, entry);
    if (addition.rank == 0) return addition;
    if (auto why = storage::ReplaceFileContents(tablePath_, ScoreTableText(table), hooks_.write)) {
        // A table renamed into place whose folder could not be flushed may
        // not last: the table goes back to what it was, and the game counts
        // as not kept, which then holds whatever the disk does.
        if (auto renamed = storage::ReadWholeFile(tablePath_);
            std::holds_alternative<std::optional<std::string>>(renamed)) {
            const auto& now = std::get<std::optional<std::string>>(renamed);
            if (now && *now == ScoreTableText(table)) {
                if (before) {
                    storage::ReplaceFileContents(tablePath_, *before);
                } else {
                    storage::RemoveFile(tablePath_);
                }
            }
        }
        return notKept(*why);
    }
    return addition;
}

}  // namespace nuv
