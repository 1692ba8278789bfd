// The in-memory console: an emulated screen buffer, a scripted queue of key
// events and a virtual clock. Tests and the headless runner play the real game
// on it. Time passes only through sleeps, tones and the waiting rule of
// TimedInputQueue; when the game waits and no event is queued, the run ends.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/core/buffered_console.h"
#include "console/core/console_platform.h"
#include "console/script/timed_input_queue.h"

namespace nuv {

// Thrown out of a console call when the run cannot go on: "waiting" (the game
// waits for input and none is left) or "timeout" (the clock passed its limit).
struct MemoryConsoleStop {
    std::string reason;
};

struct RecordedTone {
    int hertz;
    int milliseconds;
    friend bool operator==(const RecordedTone&, const RecordedTone&) = default;
};

class MemoryConsole final : public BufferedConsole {
public:
    static constexpr std::int64_t kDefaultMaxMs = 36'000'000;

    explicit MemoryConsole(std::uint32_t seed = 0, std::int64_t maxMs = kDefaultMaxMs, ConsoleSize size = {80, 25});

    // Queues an event to become available at `time`; events of equal time keep
    // the order in which they were queued.
    void QueueEvent(std::int64_t time, const ConsoleInputEvent& event);
    // A press at `time` and its release at `time + pressLengthMs`.
    void QueueKey(std::int64_t time, const ConsoleKeyEvent& key, std::int64_t pressLengthMs = 0);
    // The events of a script line, at the moments it gives.
    void QueueScripted(const ScriptedKey& line) { input_.Queue(line); }
    // Refuse buffer size changes, as a console whose window is larger might.
    void RefuseResize(bool refuse) { refuseResize_ = refuse; }

    std::int64_t Clock() const { return input_.Clock(); }
    ScriptTime InputMoment() const { return input_.Now(); }
    const std::vector<RecordedTone>& Tones() const { return tones_; }
    std::size_t QueuedEventCount() const { return input_.Left(); }

    // ConsolePlatform
    void SetBufferSize(ConsoleSize size) override;
    void FlushInput() override;
    std::uint32_t PendingEventCount() override;
    ConsoleInputEvent ReadEvent() override;
    void Sleep(int milliseconds) override;
    // Wakes at the first event that becomes available within the sleep.
    int SleepUntilInput(int milliseconds) override;
    void Beep(int hertz, int milliseconds) override;
    std::uint32_t TickCount() override;

private:
    std::uint32_t seed_;
    TimedInputQueue input_;
    std::vector<RecordedTone> tones_;
    bool refuseResize_ = false;
};

}  // namespace nuv
