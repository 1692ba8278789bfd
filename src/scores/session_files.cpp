#include "scores/session_files.h"

#include <algorithm>

#include "base/utc_date.h"
#include "console/core/state_storage.h"
#include "console/recording/console_recorder.h"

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

}  // namespace

std::string NewSessionPath(const std::string& folder, std::uint64_t processId) {
    std::string stamp;
    for (const char c : UtcDateTimeNow()) {
        if (c == ' ') stamp += '-';
        if (c >= '0' && c <= '9') stamp += c;
    }
    return storage::JoinPath(folder,
                             std::string(kPrefix) + stamp + "-" + std::to_string(processId) + std::string(kSuffix));
}

std::vector<std::string> PruneSessions(const std::string& folder, const ScoreTable& table, const PruneLimits& limits) {
    std::vector<std::string> removed;
    auto listed = storage::ListFolder(folder);
    if (!std::holds_alternative<std::vector<storage::FolderEntry>>(listed)) return removed;
    std::vector<storage::FolderEntry> sessions;
    std::uint64_t folderBytes = 0;
    for (const storage::FolderEntry& entry : std::get<std::vector<storage::FolderEntry>>(listed)) {
        folderBytes += entry.size;
        if (IsSessionName(entry.name)) sessions.push_back(entry);
    }
    // Oldest first: the names begin with the moment the session started.
    std::sort(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::set<std::string> needed;
    for (const ScoreEntry& entry : table.entries) needed.insert(entry.session);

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
