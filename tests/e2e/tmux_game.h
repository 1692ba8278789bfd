// The built nuv in an 80x25 tmux pane of a private tmux server. The shell
// around nuv sets a title of its own, records the terminal modes before and
// after and nuv's exit code into files of the test's own folder, so that a
// test can check the terminal was given back as it was.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuv::e2e {

using namespace std::chrono_literals;

// The pane's title that the shell sets before nuv starts.
inline constexpr std::string_view kUsersTitle = "the users own title";

// The whole output of a shell command.
std::string CommandOutput(const std::string& command);

// One cell of `capture-pane -e -p`: its character (UTF-8) and the SGR
// foreground and background codes in force (39 and 49 for the defaults).
struct PaneCell {
    std::string glyph;
    int foreground = 39;
    int background = 49;
};
using Pane = std::vector<std::vector<PaneCell>>;

// Applies the parameters of one "ESC [ ... m" to a cell's colours.
void ApplySgr(const std::string& parameters, PaneCell& colours);
// `capture-pane -e -p` output as rows of cells, one code point each.
Pane ParsePane(const std::string& text);
// A row of text as its code points.
std::vector<std::string> Utf8Cells(const std::string& row);

class TmuxGame : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    int Tmux(const std::string& arguments);
    // A tmux format (`#{cursor_flag}` ...) as the pane shows it, with its newline.
    std::string Display(const std::string& format);
    // The pane as text; with colours, `capture-pane -e` with its SGR sequences.
    std::string CapturePane(bool colours);
    std::vector<std::string> Rows();
    void SendKeys(const std::string& keys);

    // Starts nuv with the arguments (shell words) in a fresh pane.
    void Start(const std::string& arguments = "");
    // The test's own folder, for files nuv writes or reads.
    const std::string& Dir() const { return dir_; }
    // Polls the pane, up to a guard that only a hung program ever reaches,
    // until the row contains the text.
    bool WaitForText(int row, const std::string& text, std::chrono::seconds guard = 10s);
    // Polls the whole pane up to the guard until it contains the text; the
    // pane as it was then.
    std::optional<std::string> WaitForPane(const std::string& text, std::chrono::seconds guard);
    // What the shell around nuv wrote: "before", "code", "after".
    std::string Recorded(const std::string& name) const;
    bool WaitForRecorded(const std::string& name, std::chrono::seconds guard = 10s) const;
    // After the key that ends nuv: exit code 0, the terminal modes as they were
    // before, the main screen back, the cursor shown and the user's title.
    void ExpectEndedWithTheTerminalRestored();

private:
    std::string dir_;
    std::string socket_;
};

}  // namespace nuv::e2e
