// Entry to the platform's own console. Implemented once per platform backend.
#pragma once

#include <functional>

namespace nuv {

// Opens the native console, installs it for the layer, runs `program` and
// restores the console on every way out. Returns the process exit code: the
// code given to EndProgram, or the backend's own code when the console cannot
// be used (for instance 2 when standard input or output is not a terminal).
int RunOnNativeConsole(const std::function<void()>& program);

}  // namespace nuv
