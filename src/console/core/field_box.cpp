#include "console/core/field_box.h"

#include <algorithm>

namespace nuv {

namespace {

constexpr char kDownRight = static_cast<char>(218);
constexpr char kDownLeft = static_cast<char>(191);
constexpr char kUpRight = static_cast<char>(192);
constexpr char kUpLeft = static_cast<char>(217);
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kVertical = static_cast<char>(179);

// Runs of equal attribute along a row, so that a row takes few fills.
void RestoreAttributes(ConsolePlatform& console, ConsoleCursor from, const std::vector<ConsoleCell>& cells) {
    std::size_t start = 0;
    for (std::size_t i = 1; i <= cells.size(); ++i) {
        if (i < cells.size() && cells[i].attribute == cells[start].attribute) continue;
        console.FillAttributes({from.column + static_cast<int>(start), from.row}, cells[start].attribute,
                               static_cast<int>(i - start));
        start = i;
    }
}

}  // namespace

std::vector<std::string> FramedLines(const std::vector<std::string_view>& lines) {
    std::size_t width = 0;
    for (std::string_view line : lines) width = std::max(width, line.size());
    std::vector<std::string> rows;
    rows.push_back(kDownRight + std::string(width + 2, kHorizontal) + kDownLeft);
    for (std::string_view line : lines) {
        rows.push_back(std::string(1, kVertical) + ' ' + std::string(line) + std::string(width - line.size(), ' ') +
                       ' ' + kVertical);
    }
    rows.push_back(kUpRight + std::string(width + 2, kHorizontal) + kUpLeft);
    return rows;
}

FieldBox::FieldBox(const std::vector<std::string_view>& lines) : rows_(FramedLines(lines)) {
    const int width = static_cast<int>(rows_.front().size());
    const int height = static_cast<int>(rows_.size());
    origin_ = {std::max(0, (kBoxField.columns - width) / 2), std::max(0, (kBoxField.rows - height) / 2)};
}

void FieldBox::Draw(ConsolePlatform& console) {
    if (drawn_) return;
    drawn_ = true;
    const int width = static_cast<int>(rows_.front().size());
    cursor_ = console.CursorPosition();
    cursorInfo_ = console.CursorInfo();
    covered_.clear();
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const ConsoleCursor at{origin_.column, origin_.row + static_cast<int>(row)};
        covered_.push_back(console.ReadCells(at, width));
        console.SetCursorPosition(at);
        console.WriteText(rows_[row]);
        console.FillAttributes(at, kBoxAttribute, width);
    }
    console.SetCursorInfo({cursorInfo_.size, false});
}

void FieldBox::Lift(ConsolePlatform& console) {
    if (!drawn_) return;
    drawn_ = false;
    for (std::size_t row = 0; row < covered_.size(); ++row) {
        const ConsoleCursor at{origin_.column, origin_.row + static_cast<int>(row)};
        std::string glyphs;
        for (const ConsoleCell& cell : covered_[row]) glyphs += static_cast<char>(cell.glyph);
        console.SetCursorPosition(at);
        console.WriteText(glyphs);
        RestoreAttributes(console, at, covered_[row]);
    }
    console.SetCursorPosition(cursor_);
    console.SetCursorInfo(cursorInfo_);
}

}  // namespace nuv
