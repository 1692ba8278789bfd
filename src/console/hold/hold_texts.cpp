#include "console/hold/hold_texts.h"

#include <cstdint>

namespace nuv {

namespace {

// Which key a line names, where that key works only on some consoles.
enum class OnlyWith : std::uint8_t { Any, SuspendKey, StopKey };

struct HelpLine {
    std::string_view text;
    OnlyWith onlyWith;
};

constexpr HelpLine kHelpLines[] = {
    {"Keys", OnlyWith::Any},
    {"", OnlyWith::Any},
    {"Cursor keys, 8 2 4 6   steer along the lines", OnlyWith::Any},
    {"SPACE or ENTER         step off the line into the interior", OnlyWith::Any},
    {"ESC                    quit at once", OnlyWith::Any},
    {"p or Pause             pause; p again goes on", OnlyWith::Any},
    {"F1 or ?                this help", OnlyWith::Any},
    {"Ctrl-Z                 suspend; fg brings the game back", OnlyWith::SuspendKey},
    {"Ctrl-C                 stop the program", OnlyWith::StopKey},
    {"", OnlyWith::Any},
    {"Goal: close trails to claim 75% of the field; don't get caught.", OnlyWith::Any},
    {"", OnlyWith::Any},
    {"Press any key to go back to the game.", OnlyWith::Any},
};

}  // namespace

std::vector<std::string_view> HelpLines(bool suspendKey, bool stopKey) {
    std::vector<std::string_view> lines;
    for (const HelpLine& line : kHelpLines) {
        const bool shown = line.onlyWith == OnlyWith::Any || (line.onlyWith == OnlyWith::SuspendKey && suspendKey) ||
                           (line.onlyWith == OnlyWith::StopKey && stopKey);
        if (shown) lines.push_back(line.text);
    }
    return lines;
}

}  // namespace nuv
