// A window larger than 80x25 shows the field in its middle, blank around it,
// and a resize centres it again: checked cell by cell against the same screen
// in an 80x25 window.
#include <gtest/gtest.h>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

// The output so far on a terminal of that size; a full redraw clears what came before.
TerminalModel SettledScreen(PtySession& session, int columns, int rows) {
    while (session.WaitForMoreThan(session.OutputSize(), 400ms)) {
    }
    TerminalModel model(columns, rows);
    model.Feed(session.Output());
    return model;
}

// Every cell of `window`: the 80x25 screen at (left, top), blanks elsewhere.
::testing::AssertionResult ShowsAt(const TerminalModel& window, int columns, int rows, const TerminalModel& field,
                                   int left, int top) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const int fieldRow = row - top;
            const int fieldColumn = column - left;
            const bool inside = fieldRow >= 1 && fieldRow <= 25 && fieldColumn >= 1 && fieldColumn <= 80;
            const std::string expected = inside ? field.Cell(fieldRow, fieldColumn) : " ";
            if (window.Cell(row, column) != expected) {
                return ::testing::AssertionFailure()
                       << "row " << row << " column " << column << " shows '" << window.Cell(row, column) << "', not '"
                       << expected << "'; the row: " << window.Row(row);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(CentredField, ALargerWindowShowsTheFieldInItsMiddleAndAResizeCentresItAgain) {
    PtySession plain;
    ASSERT_TRUE(plain.Start()) << plain.Failure();
    ASSERT_TRUE(Reach(plain, Stage::LevelStart));
    const TerminalModel field = SettledScreen(plain, 80, 25);
    plain.Type("\x1b");
    plain.WaitForExit();

    SessionOptions options;
    options.columns = 120;
    options.rows = 40;
    PtySession large(options);
    ASSERT_TRUE(large.Start()) << large.Failure();
    ASSERT_TRUE(Reach(large, Stage::LevelStart));
    EXPECT_TRUE(ShowsAt(SettledScreen(large, 120, 40), 120, 40, field, 20, 7));

    // Smaller, still larger than the field: drawn again from a cleared window,
    // and no notice, since the field never stopped fitting.
    const std::size_t mark = large.OutputSize();
    large.Resize(101, 30);
    ASSERT_TRUE(large.WaitFor("\x1b[2J", mark)) << Printable(large.Output().substr(mark));
    const TerminalModel resized = SettledScreen(large, 101, 30);
    EXPECT_TRUE(ShowsAt(resized, 101, 30, field, 10, 2));

    large.Type("\x1b");
    const ExitResult result = large.WaitForExit();
    EXPECT_EQ(result.ShellStatus(), 0);
    EXPECT_TRUE(TerminalRestored(large));
}

}  // namespace
}  // namespace nuv::badday
