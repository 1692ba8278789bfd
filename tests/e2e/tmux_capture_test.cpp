// The built nuv in a real terminal emulator (tmux), played as a person would:
// the player halts against the interior, leaves the top border with SPACE,
// turns left and closes its trail on the left border. What tmux shows is then
// read cell by cell with its colours: the green shade over exactly the closed
// rectangle, the trail turned into line, and the covered share on the status
// line that this rectangle gives.
//
// The keys are sent when the screen shows the player where they apply, never
// after a fixed sleep; a late key only makes the rectangle larger, so the
// expected picture is derived from the rectangle that tmux shows.
#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_game.h"

namespace nuv::e2e {
namespace {

constexpr std::chrono::seconds kHangGuard = 20s;
constexpr int kGreen = 32;
constexpr int kLightGrey = 37;

using Cell = PaneCell;

std::string RowText(const Pane& pane, int row) {
    std::string text;
    if (row >= 1 && row <= static_cast<int>(pane.size()))
        for (const Cell& cell : pane[row - 1]) text += cell.glyph;
    return text;
}

const Cell* At(const Pane& pane, int row, int column) {
    if (row < 1 || row > static_cast<int>(pane.size())) return nullptr;
    const auto& cells = pane[row - 1];
    return column >= 1 && column <= static_cast<int>(cells.size()) ? &cells[column - 1] : nullptr;
}

// The player's marker: a green "#" on the field.
std::optional<std::pair<int, int>> Player(const Pane& pane) {
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column)
            if (const Cell* cell = At(pane, row, column); cell && cell->glyph == "#" && cell->foreground == kGreen)
                return std::pair{row, column};
    return std::nullopt;
}

class TmuxTrailCapture : public TmuxGame {
protected:
    Pane Screen() { return ParsePane(CapturePane(true)); }

    // Polls the pane, up to a generous hang guard, until `seen` holds for it.
    template <typename Predicate>
    std::optional<Pane> WaitFor(Predicate seen) {
        for (auto deadline = std::chrono::steady_clock::now() + kHangGuard;
             std::chrono::steady_clock::now() < deadline;) {
            Pane pane = Screen();
            if (seen(pane)) return pane;
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    bool WaitForText(int row, const std::string& text) {
        return WaitFor([&](const Pane& pane) { return RowText(pane, row).find(text) != std::string::npos; })
            .has_value();
    }

    bool WaitForPlayer(bool (*where)(int row, int column)) {
        return WaitFor([&](const Pane& pane) {
                   const auto player = Player(pane);
                   return player && where(player->first, player->second);
               })
            .has_value();
    }
};

// A glyph of a line cell, or a zombie walking over it.
void ExpectLine(const Pane& pane, int row, int column, const std::string& glyph) {
    const Cell* cell = At(pane, row, column);
    ASSERT_NE(cell, nullptr) << "row " << row << ", column " << column;
    if (cell->glyph == "*") return;
    EXPECT_EQ(cell->glyph, glyph) << "row " << row << ", column " << column;
    EXPECT_EQ(cell->foreground, kLightGrey) << "row " << row << ", column " << column;
}

TEST_F(TmuxTrailCapture, ATrailClosedOnTheLeftBorderFillsItsRectangleInGreenAndCountsIt) {
    Start();
    ASSERT_TRUE(WaitForText(23, "Difficulty level (1..5, 1=Slow, 5=Fast)?")) << RowText(Screen(), 23);
    SendKeys("1");
    ASSERT_TRUE(WaitForText(25, "Speed 1")) << RowText(Screen(), 25);

    // Right starts the game; a few cells on, Down points at the interior, which
    // is refused until SPACE allows the next step off the line.
    SendKeys("Right");
    ASSERT_TRUE(WaitForPlayer([](int row, int column) { return row == 1 && column >= 4; }));
    SendKeys("Down Space");
    ASSERT_TRUE(WaitForPlayer([](int row, int column) { return row >= 4 && column >= 4; }))
        << RowText(Screen(), 1) << "\n"
        << RowText(Screen(), 2);
    SendKeys("Left");

    const auto closed = WaitFor([](const Pane& pane) {
        return RowText(pane, 25).find("Covered  0.00") == std::string::npos &&
               RowText(pane, 25).find("Covered") != std::string::npos;
    });
    ASSERT_TRUE(closed.has_value()) << RowText(Screen(), 25);
    const Pane& pane = *closed;

    // The rectangle that tmux shows filled: rows 2..lastRow by columns 2..lastColumn.
    int lastRow = 1;
    int lastColumn = 1;
    for (int row = 2; row <= 23; ++row)
        for (int column = 2; column <= 79; ++column)
            if (const Cell* cell = At(pane, row, column); cell && cell->glyph == "░") {
                lastRow = std::max(lastRow, row);
                lastColumn = std::max(lastColumn, column);
            }
    ASSERT_GE(lastRow, 3) << "no fill seen";
    ASSERT_GE(lastColumn, 3) << "no fill seen";

    for (int row = 2; row <= lastRow; ++row) {
        for (int column = 2; column <= lastColumn; ++column) {
            const Cell* cell = At(pane, row, column);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->glyph, "░") << "row " << row << ", column " << column;
            EXPECT_EQ(cell->foreground, kGreen) << "row " << row << ", column " << column;
        }
    }
    // The trail, now line: down from the top border, along row lastRow + 1 to the
    // left border, where the player stands on the landing cell.
    const int trailColumn = lastColumn + 1;
    const int trailRow = lastRow + 1;
    ExpectLine(pane, 1, trailColumn, "┬");
    for (int row = 2; row < trailRow; ++row) ExpectLine(pane, row, trailColumn, "│");
    ExpectLine(pane, trailRow, trailColumn, "┘");
    for (int column = 2; column < trailColumn; ++column) ExpectLine(pane, trailRow, column, "─");
    const Cell* landing = At(pane, trailRow, 1);
    ASSERT_NE(landing, nullptr);
    EXPECT_TRUE(landing->glyph == "#" || landing->glyph == "*") << landing->glyph;
    // The retired border keeps its glyphs; nothing outside the rectangle is filled.
    for (int column = 2; column < trailColumn; ++column) ExpectLine(pane, 1, column, "─");
    for (int row = 2; row < trailRow; ++row) ExpectLine(pane, row, 1, "│");
    for (int row = 2; row <= trailRow; ++row) EXPECT_EQ(At(pane, row, trailColumn + 1)->glyph, " ") << "row " << row;
    for (int column = 2; column <= trailColumn; ++column)
        EXPECT_EQ(At(pane, trailRow + 1, column)->glyph, " ") << "column " << column;

    // Covered: the claimed cells plus the trail's cells between its two ends.
    const int claimed = (lastRow - 1) * (lastColumn - 1);
    const int trailCells = (trailRow - 1) + (trailColumn - 2);
    char share[16];
    std::snprintf(share, sizeof share, "%5.2f", (claimed + trailCells) / 1716.0 * 100.0);
    EXPECT_EQ(RowText(pane, 25), std::string(" Covered ") + share + "  Score     0  Lives # # #  Speed 1");

    SendKeys("Escape");
    ASSERT_TRUE(WaitForRecorded("code", kHangGuard));
    EXPECT_EQ(Recorded("code"), "0\n");
}

}  // namespace
}  // namespace nuv::e2e
