#include "console/hold/hold_texts.h"

namespace nuv {

namespace {

struct HelpLine {
    std::string_view text;
    bool suspendOnly;
};

constexpr HelpLine kHelpLines[] = {
    {"Keys", false},
    {"", false},
    {"Cursor keys, 8 2 4 6   steer along the lines", false},
    {"SPACE or ENTER         step off the line into the interior", false},
    {"ESC                    quit at once", false},
    {"p or Pause             pause; p again goes on", false},
    {"F1 or ?                this help", false},
    {"Ctrl-Z                 suspend; fg brings the game back", true},
    {"Ctrl-C                 stop the program", false},
    {"", false},
    {"Goal: close trails to claim 75% of the field; don't get caught.", false},
    {"", false},
    {"Press any key to go back to the game.", false},
};

}  // namespace

std::vector<std::string_view> HelpLines(bool suspendKey) {
    std::vector<std::string_view> lines;
    for (const HelpLine& line : kHelpLines) {
        if (!line.suspendOnly || suspendKey) lines.push_back(line.text);
    }
    return lines;
}

}  // namespace nuv
