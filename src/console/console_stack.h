// The layers between the game and a native console, put together in this one
// place for every platform: the game's console layer talks to the top of the
// stack, the platform's backend sits at the bottom. A layer that must not see
// what the holds take (keys and time) goes above the hold layer.
#pragma once

#include "console/console_platform.h"
#include "console/hold/hold_layer.h"

namespace nuv {

class ConsoleStack {
public:
    // Builds the stack over `backend` and installs its top for the layer.
    ConsoleStack(ConsolePlatform& backend, HoldOptions holds);
    ConsoleStack(const ConsoleStack&) = delete;
    ConsoleStack& operator=(const ConsoleStack&) = delete;

private:
    HoldLayer hold_;
};

}  // namespace nuv
