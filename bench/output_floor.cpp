#include "output_floor.h"

#include <algorithm>

#include "console/core/cp437.h"

namespace nuv::bench {

namespace {

constexpr std::uint64_t kClearBytes = 11;       // ESC[0m ESC[H ESC[2J
constexpr std::uint64_t kVisibilityBytes = 6;   // ESC[?25h or ESC[?25l
constexpr std::uint64_t kCursorShapeBytes = 5;  // ESC[1 q or ESC[3 q

std::uint64_t Digits(int value) { return std::to_string(value).size(); }

// CSI n final, n left out when 1.
std::uint64_t RelativeCost(int count) { return count == 1 ? 3 : 3 + Digits(count); }

std::uint64_t AbsoluteCost(int row, int column) {
    return 3 + (row > 0 ? Digits(row + 1) : 0) + (column > 0 ? 1 + Digits(column + 1) : 0);
}

// Down by line feeds (one byte a row) or CUD, up by CUU.
std::uint64_t VerticalCost(int from, int to) {
    if (to > from) return std::min<std::uint64_t>(static_cast<std::uint64_t>(to - from), RelativeCost(to - from));
    if (to < from) return RelativeCost(from - to);
    return 0;
}

std::uint64_t GlyphBytes(std::uint8_t glyph) {
    std::string bytes;
    AppendUtf8(bytes, kCp437ToUnicode[glyph]);
    return bytes.size();
}

// SGR bytes from one attribute to another: one half when only one differs.
std::uint64_t ColourCost(std::optional<std::uint16_t> from, std::uint16_t to) {
    const auto code = [](int colour, bool background) {
        return static_cast<std::uint64_t>((colour & 8) != 0 ? (background ? 3 : 2) : 2);
    };
    const int foreground = to & 0x0F;
    const int background = (to >> 4) & 0x0F;
    if (from == to) return 0;
    if (from && ((*from >> 4) & 0x0F) == background) return 3 + code(foreground, false);
    if (from && (*from & 0x0F) == foreground) return 3 + code(background, true);
    return 4 + code(foreground, false) + code(background, true);
}

}  // namespace

ByteKinds ClassifyVtBytes(std::string_view bytes) {
    ByteKinds kinds;
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x40) ++end;
            const char final = end < bytes.size() ? bytes[end] : '\0';
            const std::uint64_t length = end + 1 - i;
            if (final == 'm') {
                kinds.colours += length;
            } else if (std::string_view("HABCDf").find(final) != std::string_view::npos) {
                kinds.moves += length;
            } else {
                kinds.other += length;
            }
            i = end + 1;
        } else if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == ']') {
            const std::size_t end = std::min(bytes.find('\x07', i), bytes.size() - 1);
            kinds.other += end + 1 - i;
            i = end + 1;
        } else if (bytes[i] == '\x1b') {
            const std::size_t length = std::min<std::size_t>(3, bytes.size() - i);
            kinds.other += length;
            i += length;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            ++kinds.moves;
            ++i;
        } else {
            ++kinds.glyphs;
            ++i;
        }
    }
    return kinds;
}

std::uint64_t OutputFloor::MoveCost(int row, int column, int columns) const {
    if (cursor_ && cursor_->row == row && cursor_->column == column) return 0;
    std::uint64_t best = AbsoluteCost(row, column);
    if (!cursor_) return best;
    const std::uint64_t vertical = VerticalCost(cursor_->row, row);
    best = std::min(best, vertical + 1 + (column > 0 ? RelativeCost(column) : 0));  // carriage return first
    if (!cursor_->column) return best;
    const int now = *cursor_->column;
    if (column > now) best = std::min(best, vertical + RelativeCost(column - now));
    if (column < now) best = std::min(best, vertical + RelativeCost(now - column));
    if (column == now) best = std::min(best, vertical);
    if (row == cursor_->row && column > now && attribute_) {
        std::uint64_t rewrite = 0;
        for (int at = now; at < column && rewrite < best; ++at) {
            const ScreenCell& cell = shown_[static_cast<std::size_t>(row * columns + at)];
            if ((cell.attribute & 0xFF) != *attribute_)
                rewrite = best;
            else
                rewrite += GlyphBytes(cell.glyph);
        }
        best = std::min(best, rewrite);
    }
    return best;
}

void OutputFloor::Show(const ScreenBuffer& buffer) {
    const ConsoleSize size = buffer.Size();
    const ConsoleCursorInfo info = buffer.CursorInfo();
    const bool everything = !valid_ || size.columns != size_.columns || size.rows != size_.rows;
    if (everything) {
        bytes_.other += kClearBytes;
        shown_.assign(static_cast<std::size_t>(size.columns * size.rows), ScreenCell{});
        size_ = size;
        cursor_ = Cursor{0, 0};
        attribute_.reset();
        visible_.reset();
        shape_.reset();
        title_.reset();
        valid_ = true;
    }
    if (!info.visible && visible_ != false) {
        bytes_.other += kVisibilityBytes;
        visible_ = false;
    }
    for (int row = 0; row < size.rows; ++row) {
        for (int column = 0; column < size.columns; ++column) {
            const ScreenCell& cell = buffer.CellAt(column, row);
            ScreenCell& shown = shown_[static_cast<std::size_t>(row * size.columns + column)];
            if (!everything && shown == cell) continue;
            bytes_.moves += MoveCost(row, column, size.columns);
            const auto colour = static_cast<std::uint16_t>(cell.attribute & 0xFF);
            bytes_.colours += ColourCost(attribute_, colour);
            attribute_ = colour;
            bytes_.glyphs += GlyphBytes(cell.glyph);
            shown = cell;
            cursor_ = Cursor{row, column + 1 < size.columns ? std::optional<int>(column + 1) : std::nullopt};
        }
    }
    if (title_ != buffer.Title() && (title_ || !buffer.Title().empty())) {
        std::uint64_t titleBytes = 5;  // ESC ] 2 ; ... BEL
        for (char byte : buffer.Title()) titleBytes += GlyphBytes(static_cast<std::uint8_t>(byte));
        bytes_.other += titleBytes;
        title_ = buffer.Title();
    }
    const int shape = info.size >= 50 ? 1 : 0;
    if (shape_ != shape) {
        bytes_.other += kCursorShapeBytes;
        shape_ = shape;
    }
    const ConsoleCursor at = buffer.Cursor();
    bytes_.moves += MoveCost(at.row, at.column, size.columns);
    cursor_ = Cursor{at.row, at.column};
    if (info.visible && visible_ != true) {
        bytes_.other += kVisibilityBytes;
        visible_ = true;
    }
}

}  // namespace nuv::bench
