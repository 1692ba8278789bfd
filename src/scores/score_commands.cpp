#include "scores/score_commands.h"

#include "base/command_line_reader.h"
#include "base/message_text.h"
#include "scores/score_listing.h"
#include "scores/send_queue.h"
#include "scores/session_files.h"

#ifdef _WIN32
#include <process.h>
#define NUV_PROCESS_ID _getpid
#else
#include <unistd.h>
#define NUV_PROCESS_ID getpid
#endif

namespace nuv {

namespace {

// The table, or a line on `errors` and nothing.
std::optional<ScoreTable> ReadTable(std::ostream& errors) {
    const storage::StateFolderAnswer folder = storage::StateFolder();
    if (folder.path.empty()) {
        errors << "nuv: no state folder: " << folder.error << "\n";
        return std::nullopt;
    }
    auto table = ScoreStore(folder.path).Read();
    if (const auto* why = std::get_if<std::string>(&table)) {
        errors << "nuv: " << EscapeText(*why) << "\n";
        return std::nullopt;
    }
    return std::get<ScoreTable>(table);
}

}  // namespace

int PrintScoreTables(std::optional<int> difficulty, std::ostream& out, std::ostream& errors) {
    const std::optional<ScoreTable> table = ReadTable(errors);
    if (!table) return 1;
    // What waits to be sent to a score server is listed after the table.
    const std::string folder = storage::StateFolder().path;
    const std::string waiting = QueueListing(SendQueue(folder).Entries());
    return WriteListing("nuv", ScoreListing(*table, difficulty) + (waiting.empty() ? "" : "\n" + waiting), out, errors);
}

int VerifyScoreTables(std::ostream& out, std::ostream& errors) {
    const std::optional<ScoreTable> table = ReadTable(errors);
    if (!table) return 1;
    // A check of nothing says so, rather than print nothing and pass.
    if (table->entries.empty()) return WriteListing("nuv", "no scores are kept yet\n", out, errors);
    const bool all = VerifyScores(*table, out);
    out.flush();
    if (!out) return ListingFailed("nuv", errors);
    return all ? 0 : 1;
}

ScoreSession::ScoreSession() {
    const storage::StateFolderAnswer folder = storage::StateFolder();
    if (folder.path.empty()) {
        folderFailure_ = folder.error;
        return;
    }
    if (auto why = storage::MakeFolder(folder.path)) {
        folderFailure_ = *why;
        return;
    }
    folder_ = folder.path;
    sessionPath_ = NewSessionPath(folder.path, static_cast<std::uint64_t>(NUV_PROCESS_ID()));
}

ConsolePlatform& ScoreSession::Start(ConsolePlatform& below, KeeperSetup setup) {
    store_ = std::make_unique<ScoreStore>(folder_.value_or(""));
    setup.tableShown = folder_.has_value();
    const std::optional<std::string> missing = setup.sessionStopped ? setup.sessionStopped() : std::nullopt;
    if (!folder_ || missing) {
        setup.sessionFailure = folder_ ? *missing : folderFailure_;
        // Nothing to watch: every game is said as not kept, for this reason.
        setup.sessionStopped = {};
        setup.sessionChecked = {};
    } else {
        setup.session = sessionPath_;
        auto lock = storage::LockFile(*sessionPath_, true);
        if (auto* held = std::get_if<std::unique_ptr<storage::FileLock>>(&lock)) lock_ = std::move(*held);
        auto table = store_->Read();
        // An unreadable table is kept aside by the first score; until then
        // no session it might name is pruned.
        // The sessions that wait to be sent to a server stay too.
        if (const auto* readable = std::get_if<ScoreTable>(&table)) {
            PruneSessions(*folder_, *readable, {}, SendQueue(*folder_).Sessions());
        }
    }
    keeper_ = std::make_unique<ScoreKeeper>(below, *store_, std::move(setup));
    return *keeper_;
}

void ScoreSession::ReportAtExit(std::ostream& errors) const {
    if (keeper_) keeper_->ReportAtExit(errors);
}

}  // namespace nuv
