#include "console/hold/hold_texts.h"

#include <cstdint>

namespace nuv {

namespace {

// Which key a line names, where that key works only on some consoles.
enum class OnlyWith : std::uint8_t { Any, SuspendKey, StopKey };

struct HelpLine {
    HoldText text;
    OnlyWith onlyWith;
};

// A touch screen's buttons are named as the page labels them; a swipe on the
// field steers, a tap on it answers a wait for any key, and in a game Esc
// asks again before it ends the program.
constexpr HelpLine kHelpLines[] = {
    {{"Keys", "Buttons"}, OnlyWith::Any},
    {{"", ""}, OnlyWith::Any},
    {{"Cursor keys, 8 2 4 6   steer along the lines", "Arrows, or a swipe     steer along the lines"}, OnlyWith::Any},
    {{"SPACE or ENTER         step off the line into the interior",
      "Space or Enter         step off the line into the interior"},
     OnlyWith::Any},
    {{"ESC                    quit at once", "Esc                    quit; in a game, tap it twice"}, OnlyWith::Any},
    {{"p or Pause             pause; p again goes on", "Pause                  pause; Pause again goes on"},
     OnlyWith::Any},
    {{"F1 or ?                this help", "Help                   this help"}, OnlyWith::Any},
    {{"Ctrl-Z                 suspend; fg brings the game back",
      "Ctrl-Z                 suspend; fg brings the game back"},
     OnlyWith::SuspendKey},
    {{"Ctrl-C                 stop the program", "Ctrl-C                 stop the program"}, OnlyWith::StopKey},
    {{"", ""}, OnlyWith::Any},
    {{"Goal: close trails to claim 75% of the field; don't get caught.",
      "Goal: close trails to claim 75% of the field; don't get caught."},
     OnlyWith::Any},
    {{"", ""}, OnlyWith::Any},
    {{"Press any key to go back to the game.", "Tap the screen to go back to the game."}, OnlyWith::Any},
};

}  // namespace

std::vector<std::string_view> HelpLines(bool suspendKey, bool stopKey, bool byTouch) {
    std::vector<std::string_view> lines;
    for (const HelpLine& line : kHelpLines) {
        const bool shown = line.onlyWith == OnlyWith::Any || (line.onlyWith == OnlyWith::SuspendKey && suspendKey) ||
                           (line.onlyWith == OnlyWith::StopKey && stopKey);
        if (shown) lines.push_back(line.text.For(byTouch));
    }
    return lines;
}

}  // namespace nuv
