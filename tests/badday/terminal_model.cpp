#include "badday/terminal_model.h"

#include <algorithm>
#include <cstdlib>

namespace nuv::badday {

namespace {

constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1a;
constexpr unsigned char kBell = 0x07;

// The numbers of a CSI sequence's parameters; an empty one is 0.
std::vector<int> Numbers(std::string_view parameters) {
    std::vector<int> numbers(1, 0);
    for (char c : parameters) {
        if (c >= '0' && c <= '9') {
            numbers.back() = numbers.back() * 10 + (c - '0');
        } else if (c == ';') {
            numbers.push_back(0);
        }
    }
    return numbers;
}

std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

TerminalModel::TerminalModel(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      cells_(static_cast<std::size_t>(columns * rows), " "),
      writtenCells_(static_cast<std::size_t>(columns * rows), false) {}

void TerminalModel::Feed(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == kCancel || byte == kSubstitute) {
            state_ = State::Ground;  // ends any sequence cut short
            continue;
        }
        switch (state_) {
            case State::Ground:
                Ground(byte);
                break;
            case State::Escape:
                sequence_.clear();
                if (byte == '[') {
                    state_ = State::Csi;
                } else if (byte == ']' || byte == '_' || byte == 'P' || byte == '^') {
                    sequence_ += c;
                    state_ = State::String;  // title, or another string up to BEL or ST
                } else if (byte >= 0x20 && byte <= 0x2f) {
                    sequence_ += c;
                    state_ = State::EscapeIntermediate;
                } else {
                    state_ = State::Ground;
                }
                break;
            case State::EscapeIntermediate:
                if (sequence_ == "(") lineDrawing = byte == '0';
                state_ = State::Ground;
                break;
            case State::Csi:
                if (byte >= 0x40 && byte <= 0x7e) {
                    Csi(c);
                    state_ = State::Ground;
                } else if (byte == kEscape) {
                    state_ = State::Escape;
                } else {
                    sequence_ += c;
                }
                break;
            case State::String:
                if (byte == kBell) {
                    OperatingSystemCommand();
                    state_ = State::Ground;
                } else if (byte == kEscape) {
                    state_ = State::StringEscape;
                } else {
                    sequence_ += c;
                }
                break;
            case State::StringEscape:
                if (byte == '\\') {
                    OperatingSystemCommand();
                    state_ = State::Ground;
                } else {
                    sequence_ += static_cast<char>(kEscape);
                    sequence_ += c;
                    state_ = State::String;
                }
                break;
        }
    }
}

void TerminalModel::Ground(unsigned char byte) {
    if (!utf8_.empty() && (byte & 0xC0) == 0x80) {
        utf8_ += static_cast<char>(byte);
        if (utf8_.size() == utf8Length_) {
            Put(utf8_);
            utf8_.clear();
        }
        return;
    }
    utf8_.clear();
    if (byte == kEscape) {
        state_ = State::Escape;
    } else if (byte == '\r') {
        column_ = 0;
    } else if (byte == '\n') {
        row_ = std::min(row_ + 1, rows_ - 1);
    } else if (byte == '\b') {
        column_ = std::max(column_ - 1, 0);
    } else if (byte >= 0x20 && byte < 0x7f) {
        Put(std::string(1, static_cast<char>(byte)));
    } else if (byte >= 0xC0) {
        utf8_ = std::string(1, static_cast<char>(byte));
        utf8Length_ = Utf8Length(byte);
    }
}

void TerminalModel::Csi(char final) {
    const char prefix = sequence_.empty() ? '\0' : sequence_.front();
    const bool intermediateSpace = !sequence_.empty() && sequence_.back() == ' ';
    const std::vector<int> numbers = Numbers(sequence_);
    const int first = numbers.front();
    switch (final) {
        case 'H':
        case 'f':
            row_ = std::clamp((first == 0 ? 1 : first) - 1, 0, rows_ - 1);
            column_ = std::clamp((numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1) - 1, 0, columns_ - 1);
            break;
        case 'A':
            row_ = std::max(row_ - std::max(first, 1), 0);
            break;
        case 'B':
            row_ = std::min(row_ + std::max(first, 1), rows_ - 1);
            break;
        case 'C':
            column_ = std::min(column_ + std::max(first, 1), columns_ - 1);
            break;
        case 'D':
            column_ = std::max(column_ - std::max(first, 1), 0);
            break;
        case 'J':
            if (first == 2) Clear();
            break;
        case 'm':
            attributesDefault = numbers.size() == 1 && first == 0;
            break;
        case 'q':
            if (intermediateSpace) cursorShapeDefault = first == 0;
            break;
        case 'h':
        case 'l':
            if (prefix != '?') break;
            for (const int mode : numbers) {
                const bool on = final == 'h';
                if (mode == 1049) {
                    alternateScreen = on;
                    if (on) Clear();
                } else if (mode == 25) {
                    cursorVisible = on;
                } else if (mode == 7) {
                    autowrap = on;
                }
            }
            break;
        case 't':
            // Window operations: 22 pushes the title, 23 pops it (the second
            // number says which title; 0 is both the icon's and the window's).
            if (first == 22) {
                titleStack.push_back(title);
            } else if (first == 23 && titleStack.empty()) {
                title = "a title of the user's stack, popped once too often";
            } else if (first == 23) {
                title = titleStack.back();
                titleStack.pop_back();
            }
            break;
        case 'u':
            if (prefix == '>') {
                ++keyboardDepth;
                ++keyboardPushes;
            } else if (prefix == '<') {
                keyboardDepth = std::max(0, keyboardDepth - std::max(first, 1));
            }
            break;
        default:
            break;
    }
}

void TerminalModel::OperatingSystemCommand() {
    // "]0;" sets the icon name and the title, "]2;" the title alone.
    if (sequence_.starts_with("]0;") || sequence_.starts_with("]2;")) title = sequence_.substr(3);
}

void TerminalModel::Put(const std::string& glyph) {
    const auto at = static_cast<std::size_t>(row_ * columns_ + column_);
    cells_[at] = glyph;
    if (!writtenCells_[at]) {
        writtenCells_[at] = true;
        ++written_;
    }
    if (column_ + 1 < columns_) {
        ++column_;
    } else if (autowrap) {
        column_ = 0;
        row_ = std::min(row_ + 1, rows_ - 1);
    }
}

void TerminalModel::Clear() {
    cells_.assign(cells_.size(), std::string(1, ' '));
    std::fill(writtenCells_.begin(), writtenCells_.end(), false);
    written_ = 0;
    ++clears_;
}

const std::string& TerminalModel::Cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::string TerminalModel::Row(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) text += Cell(row, column);
    return text;
}

std::vector<std::pair<int, int>> TerminalModel::Find(std::string_view glyph) const {
    std::vector<std::pair<int, int>> found;
    for (int row = 1; row <= rows_; ++row) {
        for (int column = 1; column <= columns_; ++column) {
            if (Cell(row, column) == glyph) found.emplace_back(row, column);
        }
    }
    return found;
}

}  // namespace nuv::badday
