#include "console/vt/vt_renderer.h"

#include <string_view>

#include "console/core/cp437.h"

namespace nuv {

namespace {

// Console colour bits (blue 1, green 2, red 4) to the ANSI colour order (red 1, green 2, blue 4).
int AnsiColour(int consoleColour) {
    return ((consoleColour & 1) << 2) | (consoleColour & 2) | ((consoleColour & 4) >> 2);
}

// Code page 437 box pieces 179..218, single and double lines alike, as the
// VT100 line-drawing characters with the same arms.
constexpr std::string_view kBoxPieces = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
constexpr int kFirstBoxPiece = 179;

struct SpecialGlyph {
    std::uint8_t glyph;
    VtFallbackGlyph fallback;
};
constexpr SpecialGlyph kSpecialGlyphs[] = {
    {176, {'a', true}},  {177, {'a', true}},  {178, {'a', true}},  // shades: the checkerboard
    {248, {'f', true}},  {241, {'g', true}},  {243, {'y', true}},  {242, {'z', true}},
    {227, {'{', true}},  {156, {'}', true}},  {250, {'~', true}},  {219, {'#', false}},
    {220, {'#', false}}, {221, {'#', false}}, {222, {'#', false}}, {223, {'#', false}},
    {254, {'#', false}}, {249, {'.', false}}, {0, {' ', false}},   {255, {' ', false}},
};

// In the line-drawing set only 0x5F..0x7E change; plainer ASCII shows as itself in either set.
bool NeedsAsciiSet(char byte) { return static_cast<std::uint8_t>(byte) >= 0x5F; }

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

}  // namespace

std::string SgrForAttribute(std::uint16_t attribute) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x0F;
    std::string out = "\x1b[";
    AppendNumber(out, ((foreground & 8) != 0 ? 90 : 30) + AnsiColour(foreground));
    out += ';';
    AppendNumber(out, ((background & 8) != 0 ? 100 : 40) + AnsiColour(background));
    out += 'm';
    return out;
}

VtFallbackGlyph FallbackGlyph(std::uint8_t glyph) {
    if (glyph >= kFirstBoxPiece && static_cast<std::size_t>(glyph - kFirstBoxPiece) < kBoxPieces.size()) {
        return {kBoxPieces[glyph - kFirstBoxPiece], true};
    }
    for (const SpecialGlyph& special : kSpecialGlyphs) {
        if (special.glyph == glyph) return special.fallback;
    }
    if (glyph >= 0x20 && glyph < 0x7F) return {static_cast<char>(glyph), false};
    return {'?', false};
}

std::string CursorShapeSequence(VtCursorShapes style, int size) {
    const bool block = size >= 50;
    switch (style) {
        case VtCursorShapes::Decscusr:
            return block ? "\x1b[1 q" : "\x1b[3 q";  // blinking, as a console cursor blinks
        case VtCursorShapes::LinuxConsole:
            return block ? "\x1b[?6c" : "\x1b[?2c";
        case VtCursorShapes::None:
            break;
    }
    return {};
}

std::string DefaultCursorShapeSequence(VtCursorShapes style) {
    switch (style) {
        case VtCursorShapes::Decscusr:
            return "\x1b[0 q";
        case VtCursorShapes::LinuxConsole:
            return "\x1b[?0c";
        case VtCursorShapes::None:
            break;
    }
    return {};
}

std::string VtRenderer::Render(const ScreenBuffer& buffer) {
    std::string out;
    const ConsoleSize size = buffer.Size();
    const ConsoleCursorInfo info = buffer.CursorInfo();
    const bool everything = !valid_ || size.columns != shownSize_.columns || size.rows != shownSize_.rows;
    if (everything) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        if (glyphs_ == VtGlyphSet::LineDrawing) out += "\x1b(B";
        lineDrawingOn_ = false;
        // The clear homes the terminal's cursor; it is kept in the terminal's own
        // coordinates, whatever the origin.
        cursor_ = VtCursorPlace{0, 0};
        attribute_.reset();
        cursorVisible_.reset();
        cursorShape_.reset();
        title_.reset();
        shown_.assign(static_cast<std::size_t>(size.columns * size.rows), ScreenCell{});
        shownPanel_ = {};
        shownSize_ = size;
        valid_ = true;
    }
    // Hidden before drawing, so that a hidden cursor is never seen moving over the cells.
    if (!info.visible && cursorVisible_ != false) {
        out += "\x1b[?25l";
        cursorVisible_ = false;
    }

    for (int row = 0; row < size.rows; ++row) {
        for (int column = 0; column < size.columns; ++column) {
            const ScreenCell& cell = buffer.CellAt(column, row);
            ScreenCell& shown = shown_[static_cast<std::size_t>(row * size.columns + column)];
            if (!everything && shown == cell) continue;
            const std::optional<std::string> rewrite = Rewrite(column, row, size.columns);
            MoveTo(out, column, row, rewrite);
            const auto colour = static_cast<std::uint16_t>(cell.attribute & 0xFF);
            out += ColourChange(attribute_, colour);
            attribute_ = colour;
            AppendGlyph(out, cell.glyph);
            shown = cell;
            // Autowrap is off: after the last column the row stays, the column is the terminal's affair.
            cursor_ = VtCursorPlace{origin_.row + row, column + 1 < size.columns
                                                           ? std::optional<int>(origin_.column + column + 1)
                                                           : std::nullopt};
        }
    }

    if (panel_ != shownPanel_) AppendSidePanel(out);

    // Before the program has set a title, the terminal's own stays.
    if (title_ != buffer.Title() && (title_ || !buffer.Title().empty())) {
        AppendTitle(out, buffer.Title());
        title_ = buffer.Title();
    }
    if (shapes_ != VtCursorShapes::None) {
        const int shape = info.size >= 50 ? 1 : 0;
        if (cursorShape_ != shape) {
            out += CursorShapeSequence(shapes_, info.size);
            cursorShape_ = shape;
        }
    }
    const ConsoleCursor at = buffer.Cursor();
    MoveTo(out, at.column, at.row);
    if (info.visible && cursorVisible_ != true) {
        out += "\x1b[?25h";
        cursorVisible_ = true;
    }
    return out;
}

void VtRenderer::SetOrigin(ConsoleCursor origin) {
    if (origin.column == origin_.column && origin.row == origin_.row) return;
    origin_ = origin;
    valid_ = false;
}

void VtRenderer::MoveTo(std::string& out, int column, int row, std::optional<std::string_view> rewrite) {
    const int terminalRow = origin_.row + row;
    const int terminalColumn = origin_.column + column;
    out += CheapestCursorMove(cursor_, terminalRow, terminalColumn, rewrite);
    cursor_ = VtCursorPlace{terminalRow, terminalColumn};
}

std::optional<std::string> VtRenderer::Rewrite(int column, int row, int columns) const {
    // Longer gaps are always cheaper to jump; the line-drawing set would need its shifts.
    constexpr int kLongestRewrite = 4;
    if (glyphs_ != VtGlyphSet::Utf8 || !cursor_ || cursor_->row != origin_.row + row || !cursor_->column ||
        !attribute_) {
        return std::nullopt;
    }
    const int from = *cursor_->column - origin_.column;
    if (from < 0 || column <= from || column - from > kLongestRewrite) return std::nullopt;
    std::string bytes;
    for (int at = from; at < column; ++at) {
        const ScreenCell& cell = shown_[static_cast<std::size_t>(row * columns + at)];
        if ((cell.attribute & 0xFF) != *attribute_) return std::nullopt;
        AppendUtf8(bytes, kCp437ToUnicode[cell.glyph]);
    }
    return bytes;
}

void VtRenderer::AppendGlyph(std::string& out, std::uint8_t glyph) {
    if (glyphs_ == VtGlyphSet::Utf8) {
        AppendUtf8(out, kCp437ToUnicode[glyph]);
        return;
    }
    const VtFallbackGlyph fallback = FallbackGlyph(glyph);
    if (fallback.lineDrawing && !lineDrawingOn_) {
        out += "\x1b(0";
        lineDrawingOn_ = true;
    } else if (!fallback.lineDrawing && lineDrawingOn_ && NeedsAsciiSet(fallback.byte)) {
        out += "\x1b(B";
        lineDrawingOn_ = false;
    }
    out += fallback.byte;
}

void VtRenderer::AppendSidePanel(std::string& out) {
    if (lineDrawingOn_) {
        out += "\x1b(B";
        lineDrawingOn_ = false;
    }
    out += "\x1b[0m";
    attribute_.reset();
    const auto at = [&out](int row, int column) {
        out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    };
    // A new line takes all of an old one's columns in the same place.
    const bool samePlace = panel_.row == shownPanel_.row && panel_.column == shownPanel_.column &&
                           panel_.width == shownPanel_.width;
    for (std::size_t i = samePlace ? panel_.lines.size() : 0; i < shownPanel_.lines.size(); ++i) {
        at(shownPanel_.row + static_cast<int>(i), shownPanel_.column);
        out.append(static_cast<std::size_t>(shownPanel_.width), ' ');
    }
    for (std::size_t i = 0; i < panel_.lines.size(); ++i) {
        at(panel_.row + static_cast<int>(i), panel_.column);
        out += panel_.lines[i];
    }
    shownPanel_ = panel_;
    // Where the text left the cursor depends on how the terminal measured it.
    cursor_.reset();
}

void VtRenderer::AppendTitle(std::string& out, const std::string& title) const {
    out += "\x1b]2;";
    for (char byte : title) {
        const auto glyph = static_cast<std::uint8_t>(byte);
        if (glyphs_ == VtGlyphSet::Utf8) {
            AppendUtf8(out, kCp437ToUnicode[glyph]);  // the table maps every control code to a printable glyph
        } else {
            out += glyph >= 0x20 && glyph < 0x7F ? byte : '?';
        }
    }
    out += '\x07';
}

}  // namespace nuv
