/*
 * Drives a nuv session in a pseudo-terminal to a chosen stage of the game and judges what it wrote
 * by replaying the output through a terminal model. Reach types keys and waits for text in a fixed
 * order, each stage passing through the ones before it. The screen helpers rebuild the display
 * from the session's accumulated output, so a position in that output stands for a moment in the
 * game.
 */
#include "badday/game_stages.h"

#include <cstdio>
#include <cstdlib>

namespace nuv::badday {

std::string StageName(Stage stage) {
    switch (stage) {
        case Stage::DifficultyPrompt:
            return "DifficultyPrompt";
        case Stage::LevelStart:
            return "LevelStart";
        case Stage::MidGame:
            return "MidGame";
        case Stage::ReplayPrompt:
            return "ReplayPrompt";
    }
    return "?";
}

// With the keyboard protocol a key is a press followed by its release, event type 3: 'x', code
// 120, becomes ESC[120u then ESC[120;1:3u.
std::string KeyBytes(char key, bool keyboardProtocol) {
    if (!keyboardProtocol) return std::string(1, key);
    const std::string code = std::to_string(static_cast<unsigned char>(key));
    return "\x1b[" + code + "u\x1b[" + code + ";1:3u";
}

// The modifier field is one plus the modifier bits, and Ctrl is bit 4, hence 5.
std::string CtrlKeyPress(char letter) { return "\x1b[" + std::to_string(static_cast<unsigned char>(letter)) + ";5u"; }

::testing::AssertionResult Reach(PtySession& session, Stage stage, bool keyboardProtocol) {
    const auto fail = [&](std::string_view what) {
        return ::testing::AssertionFailure() << "no " << what << " within the hang guard; output ends "
                                             << Printable(session.Output()) << "\nstderr: " << session.Errors();
    };
    if (!session.WaitFor(kDifficultyPrompt)) return fail("difficulty prompt");
    if (stage == Stage::DifficultyPrompt) return ::testing::AssertionSuccess();

    // Taken before the key is typed, so that even an immediate answer lies after the mark.
    std::size_t mark = session.OutputSize();
    session.Type(KeyBytes('5', keyboardProtocol));
    // The player, drawn after the status line, is the last piece of the fresh field.
    const std::optional<std::size_t> status = session.WaitFor("Speed 5", mark);
    if (!status || !session.WaitFor("#", *status)) return fail("fresh field");
    if (stage == Stage::LevelStart) return ::testing::AssertionSuccess();

    // Any key ends the wait for the first key, but a key that comes before the
    // wait has begun is dropped with the keys typed before it: typed again
    // until the field keeps moving, frame after frame.
    constexpr int kFrames = 5;
    int frames = 0;
    // A silence of 300 ms before the fifth frame starts the count again with another key; only
    // five growths of the output in a row end the loop before the deadline.
    for (const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
         frames < kFrames && std::chrono::steady_clock::now() < deadline;) {
        session.Type(KeyBytes('x', keyboardProtocol));
        for (frames = 0; frames < kFrames; ++frames) {
            mark = session.OutputSize();
            if (!session.WaitForMoreThan(mark, 300ms)) break;
        }
    }
    if (frames < kFrames) return fail("moving field");
    if (stage == Stage::MidGame) return ::testing::AssertionSuccess();

    // Left alone, the player loses its three lives in a few seconds.
    if (!session.WaitFor(kReplayPrompt, mark)) return fail("replay prompt");
    return ::testing::AssertionSuccess();
}

// Each new output restarts the 400 ms, so this returns only once the program pauses that long; a
// field in steady motion would hold it here.
void WaitUntilQuiet(PtySession& session) {
    for (std::size_t size = session.OutputSize(); session.WaitForMoreThan(size, 400ms); size = session.OutputSize()) {
    }
}

// The script stands in single quotes on a shell command line, so it must contain none itself. The
// result is empty if the pipe cannot be opened.
std::string HeadlessReport(const std::string& script) {
    std::string text;
    if (FILE* pipe = ::popen(("'" + std::string(NUV_BINARY_DIR) + "/nuv-headless' '" + script + "'").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

::testing::AssertionResult TerminalRestored(const PtySession& session) {
    const std::string output = session.Output();
    const std::optional<termios> modes = session.Modes();
    if (!modes) return ::testing::AssertionFailure() << "the terminal's modes cannot be read";
    if (!SameModes(*modes, session.InitialModes())) {
        return ::testing::AssertionFailure() << "the terminal's modes differ from the ones nuv found";
    }
    // Replaying the whole output leaves the net effect of every switch, so a mode turned on and
    // later off counts as restored.
    TerminalModel model;
    model.Feed(output);
    std::string left;
    if (model.alternateScreen) left += " alternate-screen";
    if (!model.cursorVisible) left += " hidden-cursor";
    if (!model.attributesDefault) left += " colours";
    if (!model.autowrap) left += " no-autowrap";
    if (!model.cursorShapeDefault) left += " cursor-shape";
    if (model.lineDrawing) left += " line-drawing-set";
    if (model.keyboardDepth != 0) left += " keyboard-protocol";
    if (model.title != TerminalModel::kUsersTitle || !model.titleStack.empty()) left += " title '" + model.title + "'";
    // The leave sequence must also be the very last output; if only that fails, the list is empty
    // and the printed output shows why.
    if (!left.empty() || !output.ends_with(kLeaveAlternateScreen)) {
        return ::testing::AssertionFailure() << "left on:" << left << "; output ends " << Printable(output);
    }
    return ::testing::AssertionSuccess();
}

// True if every cell in `now` has one in `then` at most two rows and two columns away: (10, 10)
// matches (12, 8) but not (10, 13). An empty `now` passes; cells may share a match.
bool EachWithinAStep(const std::vector<std::pair<int, int>>& now, const std::vector<std::pair<int, int>>& then) {
    for (const auto& [row, column] : now) {
        bool near = false;
        for (const auto& [oldRow, oldColumn] : then) {
            near = near || (std::abs(row - oldRow) <= 2 && std::abs(column - oldColumn) <= 2);
        }
        if (!near) return false;
    }
    return true;
}

TerminalModel ScreenAt(const std::string& output, std::size_t end) {
    TerminalModel model;
    model.Feed(std::string_view(output).substr(0, end));
    return model;
}

std::optional<TerminalModel> WaitForFullRedraw(PtySession& session, std::size_t from) {
    std::string output = session.Output();
    TerminalModel model = ScreenAt(output, from);
    const int clearsBefore = model.Clears();
    for (std::size_t at = from;;) {
        // Fed byte by byte to return the screen at the moment the redraw completes, before later
        // output changes it. `at` carries over when the output grows, so no byte is fed twice.
        for (; at < output.size(); ++at) {
            model.Feed(std::string_view(output).substr(at, 1));
            if (model.Clears() > clearsBefore && model.AllCellsWrittenSinceClear()) return model;
        }
        if (!session.WaitForMoreThan(output.size())) return std::nullopt;
        output = session.Output();
    }
}

}  // namespace nuv::badday
