#include "console/core/screen_buffer.h"

#include <algorithm>

namespace nuv {

ScreenBuffer::ScreenBuffer(ConsoleSize size)
    : size_(size), cells_(static_cast<std::size_t>(size.columns * size.rows)) {}

void ScreenBuffer::Resize(ConsoleSize size) {
    if (size.columns <= 0 || size.rows <= 0) return;
    std::vector<ScreenCell> resized(static_cast<std::size_t>(size.columns * size.rows));
    for (int row = 0; row < std::min(size.rows, size_.rows); ++row) {
        for (int column = 0; column < std::min(size.columns, size_.columns); ++column) {
            resized[static_cast<std::size_t>(row * size.columns + column)] = CellAt(column, row);
        }
    }
    size_ = size;
    cells_ = std::move(resized);
    cursor_.column = std::min(cursor_.column, size_.columns - 1);
    cursor_.row = std::min(cursor_.row, size_.rows - 1);
}

void ScreenBuffer::FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count) {
    const int start = IndexOf(from);
    const int end = std::min(start + std::max(count, 0), static_cast<int>(cells_.size()));
    for (int i = std::max(start, 0); i < end; ++i) cells_[static_cast<std::size_t>(i)].glyph = glyph;
}

void ScreenBuffer::FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count) {
    const int start = IndexOf(from);
    const int end = std::min(start + std::max(count, 0), static_cast<int>(cells_.size()));
    for (int i = std::max(start, 0); i < end; ++i) cells_[static_cast<std::size_t>(i)].attribute = attribute;
}

std::vector<ScreenCell> ScreenBuffer::ReadCells(ConsoleCursor from, int count) const {
    const int start = std::max(IndexOf(from), 0);
    const int end = std::min(IndexOf(from) + std::max(count, 0), static_cast<int>(cells_.size()));
    if (end <= start) return {};
    return {cells_.begin() + start, cells_.begin() + end};
}

void ScreenBuffer::WriteText(std::string_view glyphs) {
    for (char byte : glyphs) {
        ScreenCell& cell = cells_[static_cast<std::size_t>(IndexOf(cursor_))];
        cell.glyph = static_cast<std::uint8_t>(byte);
        cell.attribute = attribute_;
        if (cursor_.column + 1 < size_.columns) {
            ++cursor_.column;
        } else if (cursor_.row + 1 < size_.rows) {
            cursor_.column = 0;
            ++cursor_.row;
        }
    }
}

void ScreenBuffer::SetCursor(ConsoleCursor at) {
    cursor_.column = std::clamp(at.column, 0, size_.columns - 1);
    cursor_.row = std::clamp(at.row, 0, size_.rows - 1);
}

const ScreenCell& ScreenBuffer::CellAt(int column, int row) const {
    return cells_[static_cast<std::size_t>(IndexOf({column, row}))];
}

std::string ScreenBuffer::RowGlyphs(int row) const {
    std::string glyphs;
    for (int column = 0; column < size_.columns; ++column) glyphs += static_cast<char>(CellAt(column, row).glyph);
    return glyphs;
}

}  // namespace nuv
