// The layers between the game and the native console, put together in one
// place. From the game down: the replay input or the recorder, the hold layer
// (pause, help, the wait after a suspension), then the native backend. The
// hold layer sits beneath the recorder, so that its keys and its held time
// never reach a recording; a replay, whose keys are the viewer's, has none.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "console/console_platform.h"
#include "console/hold/hold_layer.h"
#include "console/recording/check_layer.h"
#include "console/recording/console_recorder.h"
#include "console/script/key_script.h"
#include "console/recording/recording_file.h"
#include "console/recording/replay_console.h"

namespace nuv {

struct LayerChoice {
    std::optional<std::string> recordPath;
    bool overwrite = false;
    // The session's own recording in the state folder, written beside any
    // --record copy. A session file that cannot be created costs no game.
    std::optional<std::string> sessionPath;
    RecordingHead head;  // for a recording
    std::optional<std::string> replayPath;
    HoldOptions holds;
};

class ConsoleLayers {
public:
    // Opens the recording to write or reads the one to replay; the error is
    // one line for standard error. Nothing touches the console yet.
    static std::variant<std::unique_ptr<ConsoleLayers>, std::string> Prepare(const LayerChoice& choice);

    // The recording to replay, when there is one: its seed and speed start the game.
    const std::optional<KeyScript>& Replay() const { return replay_; }

    // Builds the layers on the native console, installs the topmost for the
    // console layer and runs the program on it.
    void Run(ConsolePlatform& native, const std::function<void()>& program);

    // After the console is given back: a line on `errors` when the recording
    // could not be written whole, or when the replayed one does not match this
    // version of the game. False in those cases.
    bool ReportAtExit(std::ostream& errors);
    // Why the session's own recording is not there, or stopped: nothing when it is whole.
    std::optional<std::string> SessionFailure() const;
    // After ReportAtExit: the replayed recording and the game parted.
    bool Mismatched() const { return mismatchLine_.has_value(); }

private:
    ConsoleLayers() = default;

    std::unique_ptr<RecordingFile> file_;
    RecordingHead head_;
    std::optional<KeyScript> replay_;
    HoldOptions holdOptions_;
    std::optional<HoldLayer> hold_;
    std::optional<ConsoleRecorder> recorder_;
    std::unique_ptr<RecordingFile> sessionFile_;
    std::optional<std::string> sessionFailure_;
    std::optional<ConsoleRecorder> sessionRecorder_;
    std::optional<ReplayConsole> replayConsole_;
    std::optional<CheckLayer> checks_;
    std::optional<int> mismatchLine_;
};

}  // namespace nuv
