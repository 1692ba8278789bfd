// A line for standard error that a signal ending the program says on its way
// out, for a moment when what the program was doing would otherwise be lost
// without a word (a score waiting to be kept). Declared above every platform;
// the terminal backend's handlers write it, where a platform ends the program
// on a signal at all.
#pragma once

#include <string_view>

namespace nuv {

// The line, newline included; an empty one says nothing again. Lines longer
// than the handler's buffer are cut.
void SetSignalExitNotice(std::string_view line);

}  // namespace nuv
