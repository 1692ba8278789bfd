// Just enough of a VT terminal to judge what nuv left behind and what it
// shows: the modes a program can leave switched on (alternate screen, hidden
// cursor, colours, autowrap, cursor shape, pushed keyboard protocol, the
// window title and its stack) and the glyph in every cell. Sequences it does not know are skipped whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuv::badday {

class TerminalModel {
public:
    explicit TerminalModel(int columns = 80, int rows = 25);

    void Feed(std::string_view bytes);

    bool alternateScreen = false;
    bool cursorVisible = true;
    bool autowrap = true;
    bool attributesDefault = true;
    bool cursorShapeDefault = true;
    bool lineDrawing = false;
    int keyboardDepth = 0;   // keyboard-protocol pushes not yet popped
    int keyboardPushes = 0;  // pushes seen in all
    // The window title, the user's own until a program sets one, and the
    // titles pushed onto the terminal's title stack, the latest last.
    static constexpr std::string_view kUsersTitle = "the user's own title";
    std::string title{kUsersTitle};
    std::vector<std::string> titleStack;

    // Row and column are 1-based, as on the terminal.
    const std::string& Cell(int row, int column) const;
    std::string Row(int row) const;
    // Cells holding the glyph, as (row, column).
    std::vector<std::pair<int, int>> Find(std::string_view glyph) const;
    // Distinct cells written since the screen was last cleared, and whether it has been.
    int CellsWrittenSinceClear() const { return written_; }
    int Clears() const { return clears_; }
    bool AllCellsWrittenSinceClear() const { return clears_ > 0 && written_ == columns_ * rows_; }

private:
    enum class State { Ground, Escape, EscapeIntermediate, Csi, String, StringEscape };

    void Ground(unsigned char byte);
    void Csi(char final);
    void OperatingSystemCommand();
    void Put(const std::string& glyph);
    void Clear();

    int columns_;
    int rows_;
    std::vector<std::string> cells_;
    std::vector<bool> writtenCells_;
    int written_ = 0;
    int clears_ = 0;
    int row_ = 0;
    int column_ = 0;
    State state_ = State::Ground;
    std::string sequence_;
    std::string utf8_;
    std::size_t utf8Length_ = 0;
};

}  // namespace nuv::badday
