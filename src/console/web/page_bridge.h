// The numbers the web console and the page's script pass each other across the
// bridge of EM_JS calls, and the length of the page's table of best games. The
// page's parts.bridgeNumbers is written from kPageBridgeNumbers below by the
// build (cmake/write_bridge_numbers_js.cmake): each row names a constant
// defined here or in a header this one includes, as `constexpr ... kName = 0x..;`.
#pragma once

#include <string_view>

#include "base/score_rank.h"
#include "console/web/browser_keys.h"

namespace nuv::web {

// The flags of an event taken from the page's queue: the browser's modifiers
// (kBrowserShift and the others) in the low byte, a press, and the page's sign
// that the player is back after the page could not be seen (no key).
inline constexpr unsigned kPageEventModifiers = 0xFF;
inline constexpr unsigned kPageEventPress = 0x100;
inline constexpr unsigned kPageEventResumed = 0x200;

// The parts of the recording that waits on the page.
inline constexpr int kPageRecordingName = 0;
inline constexpr int kPageRecordingText = 1;

struct PageBridgeNumber {
    std::string_view name;  // as the script names it
    unsigned value;
};

inline constexpr PageBridgeNumber kPageBridgeNumbers[] = {
    {"shift", kBrowserShift},
    {"ctrl", kBrowserCtrl},
    {"alt", kBrowserAlt},
    {"altGraph", kBrowserAltGraph},
    {"modifiers", kPageEventModifiers},
    {"press", kPageEventPress},
    {"resumed", kPageEventResumed},
    {"recordingName", kPageRecordingName},
    {"recordingText", kPageRecordingText},
    {"bestKept", kEntriesPerDifficulty},
};

}  // namespace nuv::web
