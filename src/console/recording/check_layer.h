// The check layer: a console layer above a replay that compares the results the
// game hands down with the recording's "# check" lines, one after the other, at
// the same moment of the game's clock (the sum of its sleeps and tones, as the
// recorder counts it). The first that differs is where the replay and the
// recording part; a recording without check lines is never found wrong.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "console/core/forwarding_console.h"
#include "console/script/key_script.h"

namespace nuv {

// Thrown by callers that stop a run at a mismatch.
struct RecordingMismatch {
    std::uint64_t lineNumber = 0;
};

class CheckLayer final : public ForwardingConsole {
public:
    // `mismatch` is called with the check line the game did not meet; it may
    // end the run by throwing.
    CheckLayer(ConsolePlatform& below, std::vector<RecordedCheck> checks,
               std::function<void(const RecordedCheck&)> mismatch);

    // The first check line not met yet, when the run ended before it: a game
    // that went another way and never got there.
    const RecordedCheck* FirstUnmet() const;

    void Sleep(int milliseconds) override;
    // The game's clock counts every sleep whole, as the recorder does.
    int SleepUntilInput(int milliseconds) override {
        Sleep(milliseconds);
        return 0;
    }
    void Beep(int hertz, int milliseconds) override;
    void ReportGameResult(const GameResult& result) override;

private:
    std::vector<RecordedCheck> checks_;
    std::function<void(const RecordedCheck&)> mismatch_;
    std::size_t met_ = 0;
    std::int64_t clock_ = 0;
};

}  // namespace nuv
