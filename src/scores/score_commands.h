// The score table as the native program uses it: the two commands that print
// or check it without a terminal, and the session that keeps the scores of
// the games played.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "console/core/state_storage.h"
#include "scores/score_keeper.h"
#include "scores/score_store.h"

namespace nuv {

// nuv --scores: the tables on `out`; exit code 0, 1 when the table cannot be
// read, 74 (with a line on `errors`) when `out` cannot be written.
int PrintScoreTables(std::optional<int> difficulty, std::ostream& out, std::ostream& errors);
// nuv --verify-scores: a line per entry, or that no scores are kept yet; 0
// when every recording replays to its score, 1 when one does not or the table
// cannot be read, 74 as for --scores.
int VerifyScoreTables(std::ostream& out, std::ostream& errors);

// The state folder's part of one session of play.
class ScoreSession {
public:
    // Finds the state folder and names the session's recording; writes nothing.
    ScoreSession();

    // The path for the session recording, unless there is no state folder.
    const std::optional<std::string>& SessionPath() const { return sessionPath_; }
    // The state folder, unless there is none.
    const std::optional<std::string>& Folder() const { return folder_; }
    // Once the recording exists (or failed, with why): locks it for as long
    // as the session runs, prunes the sessions no score needs, and puts the
    // score keeper over `below`.
    // `setup` comes with what watches the recording (sessionStopped,
    // sessionChecked, sessionProof); sessionStopped says why the recording is
    // missing or stopped, when it is.
    ConsolePlatform& Start(ConsolePlatform& below, KeeperSetup setup);
    // The lines for standard error at exit.
    void ReportAtExit(std::ostream& errors) const;

private:
    std::optional<std::string> folder_;
    std::string folderFailure_;
    std::optional<std::string> sessionPath_;
    std::unique_ptr<ScoreStore> store_;
    std::unique_ptr<storage::FileLock> lock_;
    std::unique_ptr<ScoreKeeper> keeper_;
};

}  // namespace nuv
