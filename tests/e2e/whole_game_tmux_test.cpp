// A short whole game of the built nuv in a real terminal emulator (tmux): the
// player goes down the left border into the corner and waits there until the
// zombies have taken its three lives; then the final score, the replay prompt
// with the cursor after it, "n", the exit code and the terminal as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Capture(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

class WholeGameInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        dir_ = ::testing::TempDir() + "nuv_whole_game_" + std::to_string(::getpid());
        std::system(("rm -rf " + dir_ + " && mkdir -p " + dir_).c_str());
        socket_ = "nuv-whole-game-" + std::to_string(::getpid());
    }

    void TearDown() override {
        if (!socket_.empty()) Tmux("kill-server >/dev/null 2>&1");
    }

    int Tmux(const std::string& arguments) {
        return std::system(("tmux -L " + socket_ + " -f /dev/null " + arguments).c_str());
    }
    std::string Display(const std::string& format) {
        return Capture("tmux -L " + socket_ + " display -p -t game '" + format + "'");
    }

    // nuv in an 80x25 pane; the shell around it records the terminal modes
    // before and after, and nuv's exit code.
    void Start() {
        const std::string script = dir_ + "/run.sh";
        std::ofstream(script) << "stty -g > " << dir_ << "/before\n"
                              << "LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color '" << NUV_BINARY_DIR << "/nuv'\n"
                              << "echo $? > " << dir_ << "/code\n"
                              << "stty -g > " << dir_ << "/after\n"
                              << "sleep 60\n";
        ASSERT_EQ(Tmux("new-session -d -x 80 -y 25 -s game 'sh " + script + "'"), 0);
        Tmux("set-option -g status off");
        Tmux("resize-window -t game -x 80 -y 25 >/dev/null 2>&1");
    }

    std::vector<std::string> Screen() {
        std::vector<std::string> rows;
        std::istringstream lines(Capture("tmux -L " + socket_ + " capture-pane -p -t game"));
        for (std::string line; std::getline(lines, line);) rows.push_back(line);
        return rows;
    }

    // Waits, up to a hang guard well beyond the game's own time, for a row to
    // contain the text.
    bool WaitForText(int row, const std::string& text, std::chrono::seconds guard) {
        for (auto deadline = std::chrono::steady_clock::now() + guard; std::chrono::steady_clock::now() < deadline;) {
            const auto rows = Screen();
            if (static_cast<int>(rows.size()) >= row && rows[row - 1].find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    bool WaitForFile(const std::string& name) {
        for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
            if (!Slurp(dir_ + "/" + name).empty()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    void SendKeys(const std::string& keys) { Tmux("send-keys -t game " + keys); }

    std::string dir_;
    std::string socket_;
};

TEST_F(WholeGameInTmux, ThreeLivesLostInTheCornerThenTheFinalScoreAndNEndTheProgram) {
    Start();
    ASSERT_TRUE(WaitForText(23, "Difficulty level (1..5, 1=Slow, 5=Fast)?", 10s)) << ::testing::PrintToString(Screen());
    SendKeys("5");
    ASSERT_TRUE(WaitForText(25, "Lives # # #  Speed 5", 10s)) << ::testing::PrintToString(Screen());
    // Down first is a reversal onto the left border; the corner stops the
    // player, and the zombies come round to it one after the other. In the
    // game's own time this takes about eight seconds.
    SendKeys("Down");
    ASSERT_TRUE(WaitForText(25, "Lives # #  ", 20s)) << ::testing::PrintToString(Screen());
    ASSERT_TRUE(WaitForText(22, "Play again? (Y/N)", 40s)) << ::testing::PrintToString(Screen());

    const auto rows = Screen();
    ASSERT_GE(rows.size(), 22u);
    EXPECT_EQ(rows[19], std::string(29, ' ') + "Final score: 0");
    // The pane drops trailing blanks; the cursor shows the prompt's last one.
    EXPECT_EQ(rows[21], std::string(29, ' ') + "Play again? (Y/N)");
    for (int row : {1, 12, 21}) EXPECT_EQ(rows[row - 1].find_first_not_of(' '), std::string::npos) << row;
    EXPECT_EQ(Display("#{cursor_x},#{cursor_y}"), "47,21\n");
    EXPECT_EQ(Display("#{cursor_flag}"), "1\n");

    SendKeys("n");
    ASSERT_TRUE(WaitForFile("after"));
    EXPECT_EQ(Slurp(dir_ + "/code"), "0\n");
    EXPECT_EQ(Slurp(dir_ + "/after"), Slurp(dir_ + "/before"));
    EXPECT_EQ(Display("#{alternate_on}"), "0\n");
    EXPECT_EQ(Display("#{cursor_flag}"), "1\n");
}

}  // namespace
