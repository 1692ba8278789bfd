// A framed box of text laid over the middle of the field, for every layer
// that lays a notice over it (the holds, a replay's notices). Everything it
// covers (glyphs, attributes, the cursor and its shape) is read when it is
// drawn and put back cell for cell when it is lifted. Neither shows anything:
// the caller presents, so that a box can be drawn for one Present and lifted
// again before the game draws on (a replay's notice over a game that goes on).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/console_platform.h"

namespace nuv {

// The field the boxes are centred on: the 80 x 24 cells above the status line.
inline constexpr ConsoleSize kBoxField{80, 24};
inline constexpr std::uint16_t kBoxAttribute = 15;

// The rows of a single-line frame around the lines, one blank of margin on
// either side, every row as wide as the longest line; code page 437 bytes.
std::vector<std::string> FramedLines(const std::vector<std::string_view>& lines);

class FieldBox {
public:
    explicit FieldBox(const std::vector<std::string_view>& lines);

    // Reads what the box covers, then draws it and hides the cursor; nothing
    // when it is drawn already.
    void Draw(ConsolePlatform& console);
    // Puts back what the box covered, the cursor included; nothing when it is
    // not drawn.
    void Lift(ConsolePlatform& console);

private:
    std::vector<std::string> rows_;
    ConsoleCursor origin_{};
    std::vector<std::vector<ConsoleCell>> covered_;
    ConsoleCursor cursor_{};
    ConsoleCursorInfo cursorInfo_{};
    bool drawn_ = false;
};

}  // namespace nuv
