// <windows.h> for the Win32 backend and its tests. The console interface names
// the key-state bits as the console does (RIGHT_ALT_PRESSED, ...), and
// <windows.h> defines those names as macros: the interface is read first, so
// that its constants are declared before the macros exist; later uses of the
// names then expand to the same values.
#pragma once

#include "console/core/console_platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
