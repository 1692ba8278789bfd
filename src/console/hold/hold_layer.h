// A console platform laid over a backend that holds the game: "p" or Pause
// pauses, F1 or "?" shows the keys, and after the player has been away (a
// stop and continue, or the window too small) the game waits with the pause
// notice for a key. The game never sees those keys nor any key typed during a
// hold, and no time passes for it meanwhile: a sleep that a hold interrupts
// goes on with what was left of it, and the tick count stands still. ESC
// during a hold ends the program as it does in play.
//
// Input is taken from the backend lazily, one event at a time and only when
// the game asks and has nothing queued here, so that the backend's own queue
// keeps what the game has not read yet (a terminal's held-key filter looks at it).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "console/console_platform.h"

namespace nuv {

struct HoldOptions {
    bool suspendKey = false;  // Ctrl-Z suspends the program: the help lists it
};

class HoldLayer final : public ConsolePlatform {
public:
    HoldLayer(ConsolePlatform& backend, HoldOptions options) : backend_(backend), options_(options) {}

    ConsoleSize BufferSize() override { return backend_.BufferSize(); }
    void SetBufferSize(ConsoleSize size) override { backend_.SetBufferSize(size); }
    void FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count) override {
        backend_.FillCharacters(from, glyph, count);
    }
    void FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count) override {
        backend_.FillAttributes(from, attribute, count);
    }
    std::vector<ConsoleCell> ReadCells(ConsoleCursor from, int count) override {
        return backend_.ReadCells(from, count);
    }
    void SetCursorPosition(ConsoleCursor at) override { backend_.SetCursorPosition(at); }
    ConsoleCursor CursorPosition() override { return backend_.CursorPosition(); }
    void WriteText(std::string_view glyphs) override { backend_.WriteText(glyphs); }
    std::uint16_t TextAttribute() override { return backend_.TextAttribute(); }
    void SetTextAttribute(std::uint16_t attribute) override { backend_.SetTextAttribute(attribute); }
    ConsoleCursorInfo CursorInfo() override { return backend_.CursorInfo(); }
    void SetCursorInfo(ConsoleCursorInfo info) override { backend_.SetCursorInfo(info); }
    void SetTitle(std::string_view title) override { backend_.SetTitle(title); }
    void SetOutputCodePage(unsigned codePage) override { backend_.SetOutputCodePage(codePage); }
    void Present() override { backend_.Present(); }

    void SetInputMode(std::uint32_t mode) override { backend_.SetInputMode(mode); }
    void FlushInput() override;
    std::uint32_t PendingEventCount() override;
    ConsoleInputEvent ReadEvent() override;

    void Sleep(int milliseconds) override;
    void Beep(int hertz, int milliseconds) override { backend_.Beep(hertz, milliseconds); }
    // The backend's count less every millisecond spent in a hold.
    std::uint32_t TickCount() override { return backend_.TickCount() - heldMs_; }

private:
    enum class Hold : std::uint8_t { Pause, Help, Resume };

    // Sorts one event from the backend: the game's (queued here), swallowed,
    // or the start of a hold, which then runs to its end. True when a hold ran.
    bool Take(const ConsoleInputEvent& event);
    void RunHold(Hold hold);
    // The end of the program by ESC, with the screen cleared and the cursor shown as in play.
    [[noreturn]] void QuitFromHold();

    ConsolePlatform& backend_;
    HoldOptions options_;
    std::deque<ConsoleInputEvent> queue_;
    std::uint32_t heldMs_ = 0;
    // Keys whose press the game did not get: their release is not given either.
    std::array<bool, 256> swallowRelease_{};
};

}  // namespace nuv
