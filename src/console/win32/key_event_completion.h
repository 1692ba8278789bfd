// Consoles that build key events from a terminal's input rather than from a
// keyboard (wine's console is one) fill some events only in part: Escape comes
// without its character, and keys they cannot name from the terminal's bytes
// (Home and End among them) come with no key at all. Completing an event here
// keeps the shared key translation unaware of it.
#pragma once

#include "console/core/console_platform.h"

namespace nuv {

// A known key without its scan code gets the US keyboard's, and without its
// character (unless Ctrl is held, which changes characters) the US keyboard's.
// An event that names no key stays a key event: its release gives the code 0,
// which PollKey reads as no key, so that the game goes on at once, as it does
// for a key it ignores, instead of waiting for the next release.
ConsoleKeyEvent CompleteKeyEvent(const ConsoleKeyEvent& reported);

}  // namespace nuv
