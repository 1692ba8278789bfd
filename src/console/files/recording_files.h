// The native front ends' part of the layer stack: the recording files that a
// command line names, one to replay and one to write. Only the native
// programs link it, so that the page carries no file code.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "console/stack/console_layers.h"
#include "console/recording/console_recorder.h"
#include "console/files/recording_file.h"

namespace nuv {

struct RecordingPaths {
    std::optional<std::string> recordPath;
    bool overwrite = false;
    // The session's own recording in the state folder, written beside any
    // --record copy. A session file that cannot be created costs no game.
    std::optional<std::string> sessionPath;
    RecordingHead head;  // for a recording
    std::optional<std::string> replayPath;
    // The recording's text when it came from elsewhere (a server); replayPath
    // then names it in messages.
    std::optional<std::string> replayText;
};

class RecordingFiles {
public:
    // Reads the recording to replay and opens the one to write, and hands both
    // to `layers`; the error is one line for standard error. Nothing touches
    // the console yet.
    static std::variant<std::unique_ptr<RecordingFiles>, std::string> Open(const RecordingPaths& paths,
                                                                           ConsoleLayers& layers);

    // After the console is given back: a line on `errors` when the recording
    // could not be written whole. False in that case.
    bool ReportAtExit(std::ostream& errors, const ConsoleLayers& layers);
    // Why the session's own recording is not there, or stopped: nothing when it is whole.
    std::optional<std::string> SessionFailure() const;
    // As SessionFailure, after looking at the file itself: removed, replaced
    // or cut short under the game, it stops now.
    std::optional<std::string> CheckSession();
    // The digest of what the session's recording holds so far.
    BytesProof SessionProof() const;

private:
    RecordingFiles() = default;

    std::unique_ptr<RecordingFile> file_;
    std::size_t fileRecording_ = 0;  // its number among the layers' recordings
    std::unique_ptr<RecordingFile> sessionFile_;
    std::optional<std::string> sessionFailure_;
};

}  // namespace nuv
