#include "console/vt/key_repeat_filter.h"

namespace nuv {

namespace {

// The keys that say how much by how often they are pressed: a replay's pace
// goes a step for each "+" or "-", so a quick run of them is never one press.
constexpr std::uint8_t kCountedEachPress[] = {'+', '-'};

bool CountedEachPress(const ConsoleKeyEvent& key) {
    for (const std::uint8_t counted : kCountedEachPress) {
        if (key.uChar.AsciiChar == counted) return true;
    }
    return false;
}

bool SameKey(const ConsoleKeyEvent& a, const ConsoleKeyEvent& b) {
    return a.wVirtualKeyCode == b.wVirtualKeyCode && a.wVirtualScanCode == b.wVirtualScanCode &&
           a.uChar.AsciiChar == b.uChar.AsciiChar && a.dwControlKeyState == b.dwControlKeyState;
}

}  // namespace

bool KeyRepeatFilter::Admit(const std::deque<ConsoleInputEvent>& queue, const ConsoleKeyEvent& key) {
    if (!key.bKeyDown) {
        const bool drop = dropRelease_;
        dropRelease_ = false;
        return !drop;
    }
    // The key waiting unread: its release is the last event queued.
    const bool repeats = !queue.empty() && queue.back().type == ConsoleEventType::Key && !queue.back().key.bKeyDown &&
                         SameKey(queue.back().key, key) && !CountedEachPress(key);
    dropRelease_ = repeats;
    return !repeats;
}

}  // namespace nuv
