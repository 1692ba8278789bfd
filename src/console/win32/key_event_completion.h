// Consoles that build key events from a terminal's input rather than from a
// keyboard (wine's console is one) fill some events only in part: Escape comes
// without its character, and keys they do not recognise come with no key at
// all. Completing an event here keeps the shared key translation unaware of it.
#pragma once

#include "console/console_platform.h"

namespace nuv {

// An event with neither a virtual-key code, a scan code nor a character names
// no key: it becomes an event of another kind, queued input that gives no code.
// A known key without its scan code gets the US keyboard's, and without its
// character (unless Ctrl is held, which changes characters) the US keyboard's.
ConsoleInputEvent CompleteKeyEvent(const ConsoleKeyEvent& reported);

}  // namespace nuv
