// The side panel of the built nuv in a pseudo-terminal: in a 120x40 window the
// columns right of the centred field list the best games at the difficulty
// played and, once a game has ended, its rank, and a shrink to 80x25 takes
// the panel away; an 80x25 window never shows any of it. Each screen is
// compared whole, cell by cell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "badday/game_stages.h"
#include "scores/score_table.h"
#include "support/file_text.h"

namespace nuv::badday {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPanelHeading = "Best at speed 5";

class SidePanel : public ::testing::Test {
protected:
    void SetUp() override {
        state_ = ::testing::TempDir() + "nuv_panel_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(state_);
        fs::create_directories(state_ + "/nuv");
        // A game that the one played here cannot beat, so that it ranks second.
        ScoreTable table;
        AddScoreEntry(table, {5, 900000, 9, "80.00", "2026-01-01 00:00:00", 1, "ada", "nuv 1.1",
                              state_ + "/nuv/session-earlier.rec", {}});
        std::ofstream(state_ + "/nuv/scores.txt", std::ios::binary) << ScoreTableText(table);
    }
    void TearDown() override { fs::remove_all(state_); }

    SessionOptions Options(int columns, int rows) const {
        SessionOptions options;
        options.columns = columns;
        options.rows = rows;
        std::erase_if(options.environment, [](const std::string& entry) { return entry.starts_with("XDG_STATE_HOME="); });
        options.environment.push_back("XDG_STATE_HOME=" + state_);
        options.arguments = {"--name", "bob"};
        return options;
    }

    // The score the game played here ended with, as the table keeps it.
    int PlayedScore() const {
        const auto read = ReadScoreTable(nuv::testing::ReadFileText(state_ + "/nuv/scores.txt"));
        const auto* table = std::get_if<ScoreTable>(&read);
        if (table == nullptr || table->entries.size() != 2 || table->entries[1].name != "bob") {
            ADD_FAILURE() << "the table does not hold the game second";
            return -1;
        }
        return table->entries[1].score;
    }

    std::string state_;
};

// A window of blanks with texts written into it at 1-based (row, column).
class ExpectedScreen {
public:
    ExpectedScreen(int columns, int rows) : rows_(static_cast<std::size_t>(rows), std::string(columns, ' ')) {}
    void Put(int row, int column, std::string_view text) {
        rows_[static_cast<std::size_t>(row - 1)].replace(static_cast<std::size_t>(column - 1), text.size(), text);
    }
    // The replay prompt's two lines, the field's top-left cell at (top, left), 1-based.
    void PutReplayPrompt(int top, int left, int score) {
        Put(top + 19, left + 29, "Final score: " + std::to_string(score));
        Put(top + 21, left + 29, "Play again? (Y/N)");
    }
    ::testing::AssertionResult ShownBy(const TerminalModel& screen) const {
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            const std::string shown = screen.Row(static_cast<int>(row + 1));
            if (shown != rows_[row]) {
                return ::testing::AssertionFailure() << "row " << row + 1 << " shows\n'" << shown << "', not\n'"
                                                     << rows_[row] << "'";
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    std::vector<std::string> rows_;
};

// The cells of a row from one column to another, 1-based, both included.
std::string Cells(const TerminalModel& screen, int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column) text += screen.Cell(row, column);
    return text;
}

TerminalModel SettledScreen(PtySession& session, int columns, int rows) {
    WaitUntilQuiet(session);
    TerminalModel model(columns, rows);
    model.Feed(session.Output());
    return model;
}

TEST_F(SidePanel, A120By40WindowListsTheBestGamesBesideTheFieldAndTheRankOfTheGameJustEnded) {
    PtySession session(Options(120, 40));
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::ReplayPrompt));
    // As the game started: the field at column 21, row 8, and the panel two
    // columns right of it from the field's top row on, 18 columns to the edge.
    const std::string output = session.Output();
    const std::size_t started = output.find("Speed 5");
    ASSERT_NE(started, std::string::npos);
    TerminalModel start(120, 40);
    start.Feed(std::string_view(output).substr(0, started));
    EXPECT_EQ(Cells(start, 8, 101, 120), "  Best at speed 5   ");
    EXPECT_EQ(Cells(start, 9, 101, 120), "   1 900000 ada     ");
    EXPECT_EQ(Cells(start, 10, 101, 120), std::string(20, ' '));

    const int score = PlayedScore();
    ExpectedScreen prompt(120, 40);
    prompt.PutReplayPrompt(8, 21, score);
    prompt.Put(8, 103, kPanelHeading);
    prompt.Put(9, 103, " 1 900000 ada");
    std::string second = std::to_string(score);
    second = " 2 " + std::string(6 - second.size(), ' ') + second + " bob";
    prompt.Put(10, 103, second);
    prompt.Put(12, 103, "Game 1: rank 2");
    EXPECT_TRUE(prompt.ShownBy(SettledScreen(session, 120, 40)));

    // Down to the field's own size: drawn again from a cleared window, no panel.
    const std::size_t mark = session.OutputSize();
    session.Resize(80, 25);
    ASSERT_TRUE(session.WaitFor("\x1b[2J", mark)) << Printable(session.Output().substr(mark));
    ExpectedScreen shrunk(80, 25);
    shrunk.PutReplayPrompt(1, 1, score);
    EXPECT_TRUE(shrunk.ShownBy(SettledScreen(session, 80, 25)));

    session.Type("n");
    EXPECT_EQ(session.WaitForExit().ShellStatus(), 0);
    EXPECT_EQ(session.Errors(), "");
    EXPECT_TRUE(TerminalRestored(session));
}

TEST_F(SidePanel, An80By25WindowShowsTheFieldsScreensAndNothingBeside) {
    PtySession session(Options(80, 25));
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::ReplayPrompt));
    ExpectedScreen prompt(80, 25);
    prompt.PutReplayPrompt(1, 1, PlayedScore());
    EXPECT_TRUE(prompt.ShownBy(SettledScreen(session, 80, 25)));
    session.Type("n");
    EXPECT_EQ(session.WaitForExit().ShellStatus(), 0);
    // Not once, at any moment of the game, was a line of the panel sent.
    EXPECT_EQ(session.Output().find(kPanelHeading), std::string::npos);
    EXPECT_EQ(session.Output().find("900000"), std::string::npos);
}

}  // namespace
}  // namespace nuv::badday
