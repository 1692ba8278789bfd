// The layers between the game and a backend, put together in one place for
// every front end. From the game down: the replay input or the recorder, the
// hold layer (pause, help, the wait after a suspension), then the backend. The
// hold layer sits beneath the recorder, so that its keys and its held time
// never reach a recording; a replay, whose keys are the viewer's, has none.
//
// Nothing here opens a file: a front end hands over the text of a recording
// to show and the lines a recording goes to. The native programs take them
// from the paths of their command line (console/recording_files.h); the page
// from a recording opened on it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/core/console_platform.h"
#include "console/hold/hold_layer.h"
#include "console/recording/check_layer.h"
#include "console/recording/console_recorder.h"
#include "console/recording/recording_lines.h"
#include "console/recording/replay_console.h"
#include "console/script/key_script.h"

namespace nuv {

// What a front end chooses for its stack.
struct LayerChoice {
    HoldOptions holds;
    // The pace a replay starts at, as a power of two.
    int replayPaceStep = 0;
    // A replay ended by its program keeps the last screen until a key is
    // pressed; a front end that says the end itself and waits on its own turns
    // it off.
    bool awaitKeyAfterReplay = true;
    // Told a replay's pace, pause and end as they change, for a front end that
    // shows them beside its screen.
    ReplayConsole::StateShown replayState = {};
    // Told where a mapped replay stands, for a front end that shows it beside its screen.
    ReplayConsole::PlaceShown replayPlace = {};
};

class ConsoleLayers {
public:
    explicit ConsoleLayers(LayerChoice choice) : choice_(std::move(choice)) {}
    // The layers point at each other.
    ConsoleLayers(const ConsoleLayers&) = delete;
    ConsoleLayers& operator=(const ConsoleLayers&) = delete;

    // Shows this recording instead of a game. The error, when the text is no
    // recording, is one line that begins with `name`.
    std::optional<std::string> ShowRecording(const std::string& name, std::string_view text);
    // Shows a recording already read (a native program reads its file in blocks).
    void ShowRecording(KeyScript script) { replay_ = std::move(script); }
    // Records the game's input to `lines`, headed by `head`, above any
    // recording asked for before (every one writes the same lines). In a file
    // of its own (console_layers_recording.cpp), so that a front end that
    // never records links no recorder. The number is the recording's for
    // Recorder().
    std::size_t RecordTo(RecordingLines& lines, RecordingHead head);

    // The map of the recording to show (made by one pass of the game over it,
    // replay/replay_map.h), which lets the viewer seek in it. In a file of its
    // own (console_layers_seeking.cpp), so that a front end that never seeks
    // links none of the seeking.
    void MapReplay(ReplayMap map);

    // The recording to show, when there is one: its seed and speed start the game.
    const std::optional<KeyScript>& Replay() const { return replay_; }
    // The recorder of the recording that RecordTo numbered so, once Run has built it.
    const ConsoleRecorder* Recorder(std::size_t recording) const {
        return recording < recordings_.size() ? recordings_[recording]->Recorder() : nullptr;
    }

    // Builds the layers on the backend, installs the topmost for the console
    // layer and runs the program on it. Called once. A seek back in a mapped
    // replay runs the program again from its start: it must start the game
    // from a zeroed state.
    void Run(ConsolePlatform& backend, const std::function<void()>& program);

    // After Run: why the replayed recording and this version of the game
    // parted, one line naming the recording's line (and its version line, when
    // it has one); nothing when they did not.
    std::optional<std::string> MismatchText() const;

private:
    // The top of the stack when the game is recorded, reached only through
    // this, so that nothing else here calls into the recorder.
    class TopLayer {
    public:
        virtual ~TopLayer() = default;
        virtual ConsolePlatform& Over(ConsolePlatform& below) = 0;
        // The program has ended: what is held back is written.
        virtual void Finish() = 0;
        virtual const ConsoleRecorder* Recorder() const = 0;
    };
    class Recording;
    // One run of the program, to its end or to a seek back.
    void RunOnce(const std::function<void()>& program);
    // Runs the program with seeking on, when the replay is mapped: again for each seek back.
    static void RunMapped(ConsoleLayers& layers, ConsolePlatform& top, const std::function<void()>& program);
    // The check layer over the replay input, afresh for every run of the game.
    ConsolePlatform& CheckReplay();

    LayerChoice choice_;
    std::optional<KeyScript> replay_;
    std::optional<HoldLayer> hold_;
    std::optional<ReplayConsole> replayConsole_;
    // The replay's map, and RunMapped once MapReplay has set it: reached only
    // through this, so that a front end that never maps a replay links none of the seeking.
    ReplayMap map_;
    void (*runMapped_)(ConsoleLayers& layers, ConsolePlatform& top, const std::function<void()>& program) = nullptr;
    // The recordings, lowest first: each sees the calls of the game above it.
    std::vector<std::unique_ptr<TopLayer>> recordings_;
    std::optional<CheckLayer> checks_;
    std::optional<std::uint64_t> mismatchLine_;
};

}  // namespace nuv
