#include "console/console_stack.h"

#include "console/console.h"

namespace nuv {

ConsoleStack::ConsoleStack(ConsolePlatform& backend, HoldOptions holds) : hold_(backend, holds) {
    UseConsolePlatform(hold_);
}

}  // namespace nuv
