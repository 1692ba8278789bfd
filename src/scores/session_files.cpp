#include "scores/session_files.h"

#include <algorithm>
#include <charconv>

#include "base/utc_date.h"
#include "console/core/state_storage.h"
#include "console/recording/console_recorder.h"
#include "scores/score_store.h"

namespace nuv {

namespace {

constexpr std::string_view kPrefix = "session-";
constexpr std::string_view kSuffix = ".rec";

bool IsSessionName(const std::string& name) {
    return name.size() > kPrefix.size() + kSuffix.size() && name.compare(0, kPrefix.size(), kPrefix) == 0 &&
           name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// Held by a running session: its lock cannot be taken.
bool InUse(const std::string& path) {
    auto lock = storage::LockFile(path, false);
    const auto* taken = std::get_if<std::unique_ptr<storage::FileLock>>(&lock);
    return taken == nullptr || *taken == nullptr;
}

// The sequence number of "session-20261225-111422-4711-12.rec"; 0 for a
// name without one ("session-20261225-111422-4711.rec").
std::uint64_t SequenceOf(const std::string& name) {
    const std::string_view middle =
        std::string_view(name).substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (std::count(middle.begin(), middle.end(), '-') != 3) return 0;
    const std::string_view digits = middle.substr(middle.rfind('-') + 1);
    std::uint64_t sequence = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), sequence);
    return error == std::errc() && end == digits.data() + digits.size() ? sequence : 0;
}

bool Older(const storage::FolderEntry& a, const storage::FolderEntry& b) {
    const std::uint64_t sa = SequenceOf(a.name);
    const std::uint64_t sb = SequenceOf(b.name);
    return sa != sb ? sa < sb : a.name < b.name;
}

}  // namespace

std::string NewSessionPath(const std::string& folder, std::uint64_t processId) {
    std::string stamp;
    for (const char c : UtcDateTimeNow()) {
        if (c == ' ') stamp += '-';
        if (c >= '0' && c <= '9') stamp += c;
    }
    std::uint64_t sequence = 0;
    if (auto listed = storage::ListFolder(folder); std::holds_alternative<std::vector<storage::FolderEntry>>(listed)) {
        for (const storage::FolderEntry& entry : std::get<std::vector<storage::FolderEntry>>(listed)) {
            if (IsSessionName(entry.name)) sequence = std::max(sequence, SequenceOf(entry.name));
        }
    }
    return storage::JoinPath(folder, std::string(kPrefix) + stamp + "-" + std::to_string(processId) + "-" +
                                         std::to_string(sequence + 1) + std::string(kSuffix));
}

std::vector<std::string> PruneSessions(const std::string& folder, const ScoreTable& table, const PruneLimits& limits,
                                       const std::set<std::string>& alsoNeeded) {
    std::vector<std::string> removed;
    auto listed = storage::ListFolder(folder);
    if (!std::holds_alternative<std::vector<storage::FolderEntry>>(listed)) return removed;
    std::vector<storage::FolderEntry> sessions;
    std::uint64_t folderBytes = 0;
    for (const storage::FolderEntry& entry : std::get<std::vector<storage::FolderEntry>>(listed)) {
        folderBytes += entry.size;
        if (IsSessionName(entry.name)) sessions.push_back(entry);
    }
    std::sort(sessions.begin(), sessions.end(), Older);
    std::set<std::string> needed = alsoNeeded;
    for (const ScoreEntry& entry : table.entries) needed.insert(entry.session);
    // A table set aside is read for the sessions it names alone: one that
    // cannot be read at all keeps the folder from being pruned.
    for (const std::string& aside : SetAsideTables(folder)) {
        auto bytes = storage::ReadWholeFile(storage::JoinPath(folder, aside));
        const auto* text = std::get_if<std::optional<std::string>>(&bytes);
        if (text == nullptr) return removed;
        if (*text) {
            for (std::string& path : SessionPathsNamedIn(**text)) needed.insert(std::move(path));
        }
    }

    auto removable = [&](const storage::FolderEntry& session) {
        const std::string path = storage::JoinPath(folder, session.name);
        return needed.count(path) == 0 && !InUse(path);
    };
    auto remove = [&](const storage::FolderEntry& session) {
        if (!storage::RemoveFile(storage::JoinPath(folder, session.name))) {
            removed.push_back(session.name);
            folderBytes -= std::min(folderBytes, session.size);
        }
    };
    const std::size_t watchable =
        sessions.size() > static_cast<std::size_t>(limits.sessionsKept) ? sessions.size() - limits.sessionsKept : 0;
    std::vector<storage::FolderEntry> keptForWatching;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        if (i >= watchable) {
            keptForWatching.push_back(sessions[i]);
        } else if (removable(sessions[i])) {
            remove(sessions[i]);
        }
    }
    for (const storage::FolderEntry& session : keptForWatching) {
        if (folderBytes <= limits.folderBytes) break;
        if (removable(session)) remove(session);
    }
    return removed;
}

}  // namespace nuv
