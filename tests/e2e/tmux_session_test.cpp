// The built nuv in a real terminal emulator (tmux): the intro and prompt, the
// fresh field row by row, ESC, the exit code and the terminal left as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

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

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

class TmuxSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        dir_ = ::testing::TempDir() + "nuv_tmux_" + std::to_string(::getpid());
        std::system(("rm -rf " + dir_ + " && mkdir -p " + dir_).c_str());
        socket_ = "nuv-test-" + std::to_string(::getpid());
    }

    void TearDown() override {
        if (!socket_.empty()) Tmux("kill-server >/dev/null 2>&1");
    }

    int Tmux(const std::string& arguments) {
        return std::system(("tmux -L " + socket_ + " -f /dev/null " + arguments).c_str());
    }

    // Starts nuv in an 80x25 pane; the shell around it records the terminal
    // modes before and after and nuv's exit code.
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

    // Waits, up to a generous hang guard, for a row to contain the text.
    bool WaitForText(int row, const std::string& text) {
        for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
            const auto rows = Screen();
            if (static_cast<int>(rows.size()) >= row && rows[row - 1].find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(20ms);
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

TEST_F(TmuxSession, PromptFieldAndEscEndWithTheTerminalRestored) {
    Start();
    ASSERT_TRUE(WaitForText(23, "Difficulty level (1..5, 1=Slow, 5=Fast)?")) << ::testing::PrintToString(Screen());
    auto rows = Screen();
    EXPECT_NE(rows[0].find("-+[   NUV  1.1   ]+-"), std::string::npos);
    EXPECT_NE(rows[21].find("Use [SPACE] to leave boundary."), std::string::npos);
    EXPECT_EQ(Capture("tmux -L " + socket_ + " display -p -t game '#{alternate_on}'"), "1\n");

    SendKeys("3");
    ASSERT_TRUE(WaitForText(25, "Speed 3")) << ::testing::PrintToString(Screen());
    rows = Screen();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[0], "#" + Repeat("─", 78) + "┐");
    for (int row = 2; row <= 23; ++row) {
        std::string expected = "│" + std::string(78, ' ') + "│";
        if (row == 12) expected = "│" + std::string(38, ' ') + "o" + std::string(39, ' ') + "│";
        EXPECT_EQ(rows[row - 1], expected) << "row " << row;
    }
    EXPECT_EQ(rows[23], "└" + Repeat("─", 78) + "┘");
    EXPECT_EQ(rows[24], " Covered  0.00  Score     0  Lives # # #  Speed 3");

    SendKeys("Escape");
    ASSERT_TRUE(WaitForFile("after"));
    EXPECT_EQ(Slurp(dir_ + "/code"), "0\n");
    EXPECT_EQ(Slurp(dir_ + "/after"), Slurp(dir_ + "/before"));
    EXPECT_EQ(Capture("tmux -L " + socket_ + " display -p -t game '#{alternate_on}'"), "0\n");
    EXPECT_EQ(Capture("tmux -L " + socket_ + " display -p -t game '#{cursor_flag}'"), "1\n");
}

}  // namespace
