// An emulated console screen buffer: a glyph and an attribute per cell, the
// cursor, the current text attribute, the cursor shape and the title. Backends
// that have no console of their own keep one and show it (or just hold it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/console_platform.h"

namespace nuv {

using ScreenCell = ConsoleCell;

class ScreenBuffer {
public:
    explicit ScreenBuffer(ConsoleSize size = {80, 25});

    ConsoleSize Size() const { return size_; }
    // A new size keeps what fits of the old content.
    void Resize(ConsoleSize size);

    void FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count);
    void FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count);
    std::vector<ScreenCell> ReadCells(ConsoleCursor from, int count) const;
    // Writes at the cursor in the current attribute, wrapping at the right edge;
    // at the last cell of the buffer further bytes overwrite that cell.
    void WriteText(std::string_view glyphs);

    ConsoleCursor Cursor() const { return cursor_; }
    void SetCursor(ConsoleCursor at);
    std::uint16_t TextAttribute() const { return attribute_; }
    void SetTextAttribute(std::uint16_t attribute) { attribute_ = attribute; }
    ConsoleCursorInfo CursorInfo() const { return cursorInfo_; }
    void SetCursorInfo(ConsoleCursorInfo info) { cursorInfo_ = info; }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string_view title) { title_ = std::string(title); }

    const ScreenCell& CellAt(int column, int row) const;
    // The glyph bytes of one 0-based row.
    std::string RowGlyphs(int row) const;

private:
    int IndexOf(ConsoleCursor at) const { return at.row * size_.columns + at.column; }

    ConsoleSize size_;
    std::vector<ScreenCell> cells_;
    ConsoleCursor cursor_{};
    std::uint16_t attribute_ = 7;
    ConsoleCursorInfo cursorInfo_{};
    std::string title_;
};

}  // namespace nuv
