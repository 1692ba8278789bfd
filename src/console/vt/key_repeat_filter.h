// A terminal that reports no key releases sends a key kept down as a stream of
// presses, each given its release at once by the decoder. The game takes one
// key a tick, so a stream typed faster than that would still be acted on
// seconds after the key was let go. Every key the game acts on means the same
// when taken twice in a row, so a press that repeats the key still waiting
// unread at the back of the queue is dropped, with its release. A replay's
// pace keys ("+" and "-") are the exception: each press is a step, so every
// one is kept.
#pragma once

#include <deque>

#include "console/core/console_platform.h"

namespace nuv {

class KeyRepeatFilter {
public:
    // True when `key` is to go into `queue`, false when it repeats the key
    // waiting there. Only for terminals without release events.
    bool Admit(const std::deque<ConsoleInputEvent>& queue, const ConsoleKeyEvent& key);

private:
    bool dropRelease_ = false;
};

}  // namespace nuv
