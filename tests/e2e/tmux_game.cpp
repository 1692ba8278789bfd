#include "e2e/tmux_game.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace nuv::e2e {

std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

void ApplySgr(const std::string& parameters, PaneCell& colours) {
    std::vector<int> codes;
    std::istringstream in(parameters);
    for (std::string code; std::getline(in, code, ';');) codes.push_back(code.empty() ? 0 : std::stoi(code));
    if (codes.empty()) codes.push_back(0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code == 0) colours.foreground = 39, colours.background = 49;
        if (code == 39 || (code >= 30 && code <= 37) || (code >= 90 && code <= 97)) colours.foreground = code;
        if (code == 49 || (code >= 40 && code <= 47) || (code >= 100 && code <= 107)) colours.background = code;
        if (code == 38 || code == 48) i += (i + 1 < codes.size() && codes[i + 1] == 5) ? 2 : 4;  // 256 or RGB
    }
}

std::vector<std::string> Utf8Cells(const std::string& row) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < row.size();) {
        const auto lead = static_cast<unsigned char>(row[i]);
        const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        cells.push_back(row.substr(i, length));
        i += length;
    }
    return cells;
}

Pane ParsePane(const std::string& text) {
    Pane pane;
    std::istringstream lines(text);
    PaneCell colours;
    for (std::string line; std::getline(lines, line);) {
        std::vector<PaneCell> row;
        std::string plain;
        auto flush = [&] {
            for (std::string& glyph : Utf8Cells(plain)) row.push_back({glyph, colours.foreground, colours.background});
            plain.clear();
        };
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] != '\x1b') {
                plain += line[i++];
                continue;
            }
            flush();
            std::size_t end = i + 1;
            if (end < line.size() && line[end] == '[') {
                while (++end < line.size() && (line[end] < 0x40 || line[end] > 0x7e)) {
                }
                if (end < line.size() && line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), colours);
            }
            i = end + 1;
        }
        flush();
        pane.push_back(row);
    }
    return pane;
}

void TmuxGame::SetUp() {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    // CTest runs each test in a process of its own: the pid keeps runs apart.
    dir_ = ::testing::TempDir() + "nuv_tmux_" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("rm -rf " + dir_ + " && mkdir -p " + dir_).c_str()), 0) << "cannot make " << dir_;
    socket_ = "nuv-test-" + std::to_string(::getpid());
}

void TmuxGame::TearDown() {
    if (!socket_.empty()) Tmux("kill-server >/dev/null 2>&1");
}

int TmuxGame::Tmux(const std::string& arguments) {
    return std::system(("tmux -L " + socket_ + " -f /dev/null " + arguments).c_str());
}

std::string TmuxGame::Display(const std::string& format) {
    return CommandOutput("tmux -L " + socket_ + " display -p -t game '" + format + "'");
}

std::string TmuxGame::CapturePane(bool colours) {
    return CommandOutput("tmux -L " + socket_ + " capture-pane -p " + (colours ? "-e " : "") + "-t game");
}

std::vector<std::string> TmuxGame::Rows() {
    std::vector<std::string> rows;
    std::istringstream lines(CapturePane(false));
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
}

void TmuxGame::SendKeys(const std::string& keys) { Tmux("send-keys -t game " + keys); }

void TmuxGame::Start(const std::string& arguments) {
    const std::string script = dir_ + "/run.sh";
    Tmux("kill-session -t game >/dev/null 2>&1");
    for (const char* name : {"/before", "/code", "/after"}) {
        std::error_code ignored;
        std::filesystem::remove(dir_ + name, ignored);
    }
    std::ofstream(script) << "stty -g > " << dir_ << "/before\n"
                          << "printf '\\033]2;" << kUsersTitle << "\\007'\n"
                          << "LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color XDG_STATE_HOME='" << dir_ << "/state' '"
                          << NUV_BINARY_DIR << "/nuv' " << arguments << "\n"
                          << "echo $? > " << dir_ << "/code\n"
                          << "stty -g > " << dir_ << "/after\n"
                          << "sleep 60\n";
    ASSERT_EQ(Tmux("new-session -d -x 80 -y 25 -s game 'sh " + script + "'"), 0);
    Tmux("set-option -g status off");
    Tmux("resize-window -t game -x 80 -y 25 >/dev/null 2>&1");
}

bool TmuxGame::WaitForText(int row, const std::string& text, std::chrono::seconds guard) {
    for (auto deadline = std::chrono::steady_clock::now() + guard; std::chrono::steady_clock::now() < deadline;) {
        const auto rows = Rows();
        if (static_cast<int>(rows.size()) >= row && rows[row - 1].find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

std::optional<std::string> TmuxGame::WaitForPane(const std::string& text, std::chrono::seconds guard) {
    for (auto deadline = std::chrono::steady_clock::now() + guard; std::chrono::steady_clock::now() < deadline;) {
        std::string pane = CapturePane(false);
        if (pane.find(text) != std::string::npos) return pane;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

std::string TmuxGame::Recorded(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TmuxGame::WaitForRecorded(const std::string& name, std::chrono::seconds guard) const {
    for (auto deadline = std::chrono::steady_clock::now() + guard; std::chrono::steady_clock::now() < deadline;) {
        if (!Recorded(name).empty()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

void TmuxGame::ExpectEndedWithTheTerminalRestored() {
    ASSERT_TRUE(WaitForRecorded("after"));
    EXPECT_EQ(Recorded("code"), "0\n");
    EXPECT_EQ(Recorded("after"), Recorded("before"));
    EXPECT_EQ(Display("#{alternate_on}"), "0\n");
    EXPECT_EQ(Display("#{cursor_flag}"), "1\n");
    EXPECT_EQ(Display("#{pane_title}"), std::string(kUsersTitle) + "\n");
}

}  // namespace nuv::e2e
