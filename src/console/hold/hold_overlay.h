// A framed box of text laid over the middle of the field while the game is
// held. Everything it covers (glyphs, attributes, the cursor and its shape) is
// read first and put back cell for cell when it goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_platform.h"

namespace nuv {

// The field the boxes are centred on: the 80 x 24 cells above the status line.
inline constexpr ConsoleSize kHoldField{80, 24};
inline constexpr std::uint16_t kHoldBoxAttribute = 15;

// The rows of a single-line frame around the lines, one blank of margin on
// either side, every row as wide as the longest line; code page 437 bytes.
std::vector<std::string> FramedLines(const std::vector<std::string_view>& lines);

class HoldOverlay {
public:
    // Draws the framed lines centred on the field and shows them at once.
    HoldOverlay(ConsolePlatform& console, const std::vector<std::string_view>& lines);
    HoldOverlay(const HoldOverlay&) = delete;
    HoldOverlay& operator=(const HoldOverlay&) = delete;

    // Puts back what the box covered and shows it; once.
    void Remove();

private:
    ConsolePlatform& console_;
    ConsoleCursor origin_{};
    std::vector<std::vector<ConsoleCell>> covered_;
    ConsoleCursor cursor_{};
    ConsoleCursorInfo cursorInfo_{};
    bool shown_ = false;
};

}  // namespace nuv
