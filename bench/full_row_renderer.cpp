#include "full_row_renderer.h"

#include "console/core/cp437.h"
#include "console/vt/vt_renderer.h"

namespace nuv::bench {

std::string FullRowRenderer::Render(const ScreenBuffer& buffer) {
    const ConsoleSize size = buffer.Size();
    std::string out;
    if (!drawn_ || shown_.size() != static_cast<std::size_t>(size.columns * size.rows)) {
        shown_.assign(static_cast<std::size_t>(size.columns * size.rows), ScreenCell{0, 0xFFFF});
        out += "\x1b[H\x1b[2J";
    }
    bool rowsSent = false;
    for (int row = 0; row < size.rows; ++row) {
        bool changed = false;
        for (int column = 0; column < size.columns && !changed; ++column) {
            changed = buffer.CellAt(column, row) != shown_[static_cast<std::size_t>(row * size.columns + column)];
        }
        if (!changed) continue;
        rowsSent = true;
        out += "\x1b[" + std::to_string(row + 1) + "H";
        // Each row starts with its own colour, so that rows can be sent alone.
        int attribute = -1;
        for (int column = 0; column < size.columns; ++column) {
            const ScreenCell& cell = buffer.CellAt(column, row);
            if (cell.attribute != attribute) {
                attribute = cell.attribute;
                out += SgrForAttribute(cell.attribute);
            }
            AppendUtf8(out, kCp437ToUnicode[cell.glyph]);
            shown_[static_cast<std::size_t>(row * size.columns + column)] = cell;
        }
    }
    const ConsoleCursor cursor = buffer.Cursor();
    const bool visible = buffer.CursorInfo().visible;
    if (rowsSent || !drawn_ || cursor.column != cursor_.column || cursor.row != cursor_.row) {
        out += "\x1b[" + std::to_string(cursor.row + 1) + ";" + std::to_string(cursor.column + 1) + "H";
    }
    if (!drawn_ || visible != cursorVisible_) out += visible ? "\x1b[?25h" : "\x1b[?25l";
    drawn_ = true;
    cursor_ = cursor;
    cursorVisible_ = visible;
    return out;
}

}  // namespace nuv::bench
