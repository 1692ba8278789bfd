// A written key script played by the nuv-headless program itself: the game
// starts, the player walks the top border, leaves it with SPACE, draws a
// pocket round the top-left corner and closes it on the left border. The
// trace and the report show the trail laid and the capture counted, and the
// same seed and script give the same output every time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/json_value.h"

namespace nuv::testing {
namespace {

// Speed 5 ticks every 30 ms from the key that starts play at 200 ms, so
// tick k reads its key at 200 + 30k and ends on column k + 1 of the top
// border: Space in tick 2, Down in tick 5 (from (1, 5)), Left in tick 8
// (from (4, 5)); tick 11 lands on (4, 1). The run is cut off in tick 12.
constexpr const char* kScript =
    "# difficulty, start, leave, down, back to the left border\n"
    "100 5\n"
    "200 Right\n"
    "250 Space\n"
    "340 Down\n"
    "430 Left\n";
constexpr const char* kArguments = "--seed 1 --trace --max-ms 550";

std::string RunHeadless(const std::string& arguments) {
    const std::string scriptPath = std::string(NUV_BINARY_DIR) + "/whole_game_script.txt";
    const std::string outPath = std::string(NUV_BINARY_DIR) + "/whole_game_script_out.txt";
    std::ofstream(scriptPath) << kScript;
    const std::string command =
        std::string(NUV_BINARY_DIR) + "/nuv-headless " + arguments + " " + scriptPath + " >" + outPath;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(outPath);
    std::string output{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(outPath.c_str());
    std::remove(scriptPath.c_str());
    return output;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Pair(const JsonValue& pair) {
    return std::to_string(pair[0].AsInt()) + "," + std::to_string(pair[1].AsInt());
}

TEST(WholeGameScript, APocketRoundTheCornerIsDrawnClosedAndCounted) {
    const std::string output = RunHeadless(kArguments);
    const std::vector<std::string> lines = Lines(output);
    ASSERT_EQ(lines.size(), 12u) << output;  // eleven ticks, then the report

    struct Tick {
        int tick;
        const char* player;
        bool leaveRequested;
        bool drawing;
        int covered;
    };
    constexpr Tick kTicks[] = {
        {1, "1,2", false, false, 0}, {2, "1,3", true, false, 0},    {4, "1,5", true, false, 0},
        {5, "2,5", true, true, 0},   {7, "4,5", true, true, 0},     {8, "4,4", true, true, 0},
        {10, "4,2", true, true, 0},  {11, "4,1", false, false, 12},
    };
    for (const Tick& t : kTicks) {
        SCOPED_TRACE(t.tick);
        const JsonValue line = JsonValue::Parse(lines[static_cast<std::size_t>(t.tick - 1)]);
        EXPECT_EQ(line["tick"].AsInt(), t.tick);
        EXPECT_EQ(line["clock"].AsInt(), 200 + 30 * t.tick);
        EXPECT_EQ(Pair(line["player"]), t.player);
        EXPECT_EQ(line["leaveRequested"].AsBool(), t.leaveRequested);
        EXPECT_EQ(line["drawing"].AsBool(), t.drawing);
        EXPECT_EQ(line["covered"].AsInt(), t.covered);
        EXPECT_EQ(line["lives"].AsInt(), 3);
    }

    const JsonValue report = JsonValue::Parse(lines.back());
    EXPECT_EQ(report["end"].AsString(), "timeout");
    EXPECT_EQ(report["ticks"].AsInt(), 11);
    const JsonValue& screen = report["screen"];
    const JsonValue& cells = report["cells"];
    // The pocket, rows 2 and 3 by columns 2 to 4, is claimed and shaded; its
    // trail is a line now; the corner and the border cells it cut off are
    // retired, and the player goes on by the left hand from (4, 1).
    const std::vector<std::string> kScreenRows = {"┌───┬─", "│░░░│ ", "│░░░│ ", "#───┘ ", "│     "};
    const std::vector<std::string> kCellRows = {"111110", "111110", "111110", "100000", "103333"};
    for (std::size_t row = 0; row < kScreenRows.size(); ++row) {
        SCOPED_TRACE(row + 1);
        EXPECT_TRUE(screen[row].AsString().starts_with(kScreenRows[row])) << screen[row].AsString();
        EXPECT_TRUE(cells[row + 1].AsString().starts_with(kCellRows[row])) << cells[row + 1].AsString();
    }
    EXPECT_TRUE(screen[24].AsString().starts_with(" Covered  0.70  Score     0  Lives # # #")) << screen[24].AsString();
    EXPECT_EQ(report["state"]["covered"].AsInt(), 12);
    EXPECT_EQ(report["state"]["playerHand"].AsInt(), 1);

    // The same seed and script, the same output, byte for byte.
    EXPECT_TRUE(RunHeadless(kArguments) == output);
}

}  // namespace
}  // namespace nuv::testing
