// A console platform laid over a backend that holds the game: "p" or Pause
// pauses, F1 or "?" shows the keys, and after the player has been away (a
// stop and continue, or the window too small) the game waits with a notice for
// any key; so does help that the player was away from. The game never sees
// those keys nor any key typed during a hold, and no time passes for it
// meanwhile: a sleep that a hold interrupts goes on with what was left of it,
// and the tick count stands still. ESC during a hold ends the program as it
// does in play.
//
// Input is taken from the backend lazily, one key at a time and only when the
// game asks and has nothing queued here, so that the backend's own queue keeps
// what the game has not read yet (a terminal's held-key filter looks at it).
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "console/core/console_platform.h"
#include "console/core/forwarding_console.h"

namespace nuv {

struct HoldOptions {
    bool suspendKey = false;  // Ctrl-Z suspends the program: the help lists it
    bool stopKey = true;      // Ctrl-C stops the program: the help lists it
};

class HoldLayer final : public ForwardingConsole {
public:
    HoldLayer(ConsolePlatform& backend, HoldOptions options) : ForwardingConsole(backend), options_(options) {}

    void FlushInput() override;
    std::uint32_t PendingEventCount() override;
    ConsoleInputEvent ReadEvent() override;

    void Sleep(int milliseconds) override;
    // The whole sleep: Sleep itself wakes on the backend's input to start a
    // hold at once, and gives the game every millisecond it asked for.
    int SleepUntilInput(int milliseconds) override {
        Sleep(milliseconds);
        return 0;
    }
    // The backend's count less every millisecond spent in a hold.
    std::uint32_t TickCount() override { return Below().TickCount() - heldMs_; }

private:
    enum class Hold : std::uint8_t { Pause, Help, Resume };

    // Sorts one event from the backend: the game's (queued here), swallowed,
    // or the start of a hold, which then runs to its end. True when a hold ran.
    bool Take(const ConsoleInputEvent& event);
    void RunHold(Hold hold);
    // The events queued here end with a release or an event that is no key.
    bool EndsWithWholeKey() const;
    // The end of the program by ESC, with the screen cleared and the cursor shown as in play.
    [[noreturn]] void QuitFromHold();

    HoldOptions options_;
    std::deque<ConsoleInputEvent> queue_;
    std::uint32_t heldMs_ = 0;
    // Keys whose press the game did not get: their release is not given either.
    std::array<bool, 256> swallowRelease_{};
};

}  // namespace nuv
