// The replay input: a console layer that shows a recording on the console
// beneath. The screen and the tones go to that console; the game's keys come
// from the recording, on the same virtual clock and waiting rule as in the
// headless runner, so that the replay is the recorded game. The clock's time
// passes as real time at the chosen pace.
//
// The keys of the console beneath steer the replay itself: SPACE pauses and
// resumes, "+" and "-" double and halve the pace (1/4 to 64 times), ESC or "q"
// ends it. Once seeking is on (SetSeeking, with the recording's map), Right and Left
// seek 10 s of the game's clock forward and back, PageDown and PageUp to the
// next and the previous moment that matters, Home and End to the start and
// the end (console/recording/replay_seek.h): a seek forward plays on without
// drawing, sleeping or sounding until the clock passes its target, then shows
// the screen; a seek back throws ReplayRestart for the driver to start the
// game again, and Restart then goes the same way to the target. Pause and
// pace stay as they were. When the recording has no key left for a game that
// waits for one, the last screen stays until a key is pressed (a seek key
// that goes back still seeks). The window title says that it
// is a replay, its pace, a pause, and at the end that a key ends it; a front
// end shows the same beside or over its screen, told by ShowStateWith (a
// terminal's through console/recording/replay_notices.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/forwarding_console.h"
#include "console/recording/replay_seek.h"
#include "console/recording/replay_title.h"
#include "console/script/key_script.h"
#include "console/script/timed_input_queue.h"

namespace nuv {

// How long, at pace 1, a wait that the recording skips is shown: a prompt or
// the field before a game's first key stays readable.
inline constexpr int kReplayWaitShownMs = 600;
inline constexpr int kSlowestPaceStep = -2;  // 1/4
inline constexpr int kFastestPaceStep = 6;   // 64 times

class ReplayConsole final : public ForwardingConsole {
public:
    ReplayConsole(ConsolePlatform& below, const KeyScript& recording);
    // Its input calls back into it.
    ReplayConsole(const ReplayConsole&) = delete;
    ReplayConsole& operator=(const ReplayConsole&) = delete;

    // Holds the last screen until a key is pressed on the console beneath,
    // unless the viewer has already ended the replay.
    void AwaitKeyAtEnd();
    bool EndedByViewer() const { return endedByViewer_; }
    // The pace as a power of two.
    int PaceStep() const { return paceStep_; }
    // Starts the replay at another pace (a web page's address chooses one),
    // kept within the range that "+" and "-" reach.
    void SetPaceStep(int step) { paceStep_ = std::clamp(step, kSlowestPaceStep, kFastestPaceStep); }
    // Told the pace, whether the viewer has paused, and whether the last screen
    // waits for a key: at once, and at every change, so that a console can
    // show the replay's state beside its screen.
    using StateShown = std::function<void(int paceStep, bool paused, bool atEnd)>;
    void ShowStateWith(StateShown show);
    // Told where the replay stands once seeking is on: at once, whenever the
    // clock's second changes, and with `sought` true as a seek ends.
    using PlaceShown = std::function<void(std::int64_t clock, const ReplayMap& map, bool sought)>;

    // Turns the seek keys on, in the recording's map, `show` told where the
    // replay stands. Defined apart with all that seeking adds
    // (replay_seeking.cpp), reached only through this: a front end that never
    // seeks links none of it.
    void SetSeeking(ReplayMap map, PlaceShown show);

    // The game's clock as the replay counts it.
    std::int64_t Clock() const { return input_.Clock(); }
    // Seeks to the clock `target`: on from here when it lies ahead, else by
    // throwing ReplayRestart.
    void SeekTo(std::int64_t target);
    // For a game started again after ReplayRestart: the recording from its
    // start, the screen beneath as the replay found it, and a seek to `target`.
    // Only once seeking is on.
    void Restart(std::int64_t target);
    bool SeekUnderWay() const { return seekTo_.has_value(); }

    // The game's title, shown with the replay's state.
    void SetTitle(std::string_view title) override;
    // Nothing is shown while a seek is on its way.
    void Present() override;
    void FlushInput() override;
    std::uint32_t PendingEventCount() override { return input_.Count(); }
    ConsoleInputEvent ReadEvent() override { return input_.Read(); }
    void Sleep(int milliseconds) override;
    // The whole sleep: the game's keys come from the recording, on its clock,
    // not from the console beneath.
    int SleepUntilInput(int milliseconds) override {
        Sleep(milliseconds);
        return 0;
    }
    void Beep(int hertz, int milliseconds) override;
    std::uint32_t TickCount() override;

private:
    // Real time for `milliseconds` of the game's clock, with the viewer's keys
    // taken between its slices.
    void Wait(int milliseconds);
    double Scaled(int milliseconds) const;
    void TakeViewerKeys();
    void Steer(const ConsoleKeyEvent& key);
    [[noreturn]] void EndByViewer();
    void ShowTitle(ReplayStage stage);
    void ShowState() const;
    TimedInputQueue MadeInput();
    void Moved(bool jumped);

    // What seeking adds, called only once it is on: its one kind,
    // MapSeeking, is in replay_seeking.cpp with all that it calls.
    class Seeking {
    public:
        virtual ~Seeking() = default;
        // The clock moved: a seek under way goes on unseen or ends, else as
        // without seeking, and the place is told when its second changed.
        virtual void Moved(bool jumped) = 0;
        // A seek under way has reached the end: its screen is shown.
        virtual void EndSeek() = 0;
        // A viewer's key while the replay plays: true when it was a seek key,
        // which seeks.
        virtual bool Steered(const ConsoleKeyEvent& key) = 0;
        // A key at the last screen: true for a seek that leaves the end as it
        // is; ReplayRestart for one back.
        virtual bool KeepsEnd(const ConsoleKeyEvent& key) = 0;
        // The title, with the replay's place.
        virtual std::string Title(ReplayStage stage) const = 0;
    };
    class MapSeeking;

    const KeyScript& recording_;
    TimedInputQueue input_;
    std::uint32_t seed_;
    int paceStep_ = 0;
    bool paused_ = false;
    bool endedByViewer_ = false;
    bool awaitedEnd_ = false;
    std::string gameTitle_;
    StateShown showState_;
    std::unique_ptr<Seeking> seeking_;
    std::optional<std::int64_t> seekTo_;
    double owedGameMs_ = 0;  // the game's time not yet waited for, less than a real millisecond
};

}  // namespace nuv
