// The built nuv held by the player: pause and help while the fresh field waits
// for its first key (nothing may start, the field comes back cell for cell),
// a pause in play (nothing moves, however long), and ESC behind every notice.
#include <gtest/gtest.h>
#include <signal.h>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

// Waits until nuv has written nothing for a while: the screen it settled on.
TerminalModel Settled(PtySession& session) {
    // Each pass measures the output afresh and returns as soon as one more byte arrives, so the
    // loop ends after the first 400 ms without growth. It has no overall deadline and suits only a
    // screen that comes to rest, not a game in motion.
    while (session.WaitForMoreThan(session.OutputSize(), 400ms)) {
    }
    TerminalModel model;
    model.Feed(session.Output());
    return model;
}

// The protocol names a key by its decimal character code: KeyPress("54") gives ESC [ 54 u, a press
// of '6'. A release adds the fields 1:3, no modifiers and event type 3.
std::string KeyPress(std::string_view code) { return "\x1b[" + std::string(code) + "u"; }
std::string KeyRelease(std::string_view code) { return "\x1b[" + std::string(code) + ";1:3u"; }

// One way to hold the fresh field: start is typed and must bring up shown, then during and end
// follow without a pause between them.
struct HoldAtTheStart {
    const char* name;
    bool keyboardProtocol;
    std::string start;
    std::string during;  // keys that would start the game, were they given to it
    // Any key closes the help, so its rows end with one that would also start the game; under the
    // protocol a single '6' is split, press in during and release in end, to cover the release
    // too.
    std::string end;
    std::string_view shown;
};

const HoldAtTheStart kHoldsAtTheStart[] = {
    {"PauseByP", false, "p", "6 \r\x1bOP?", "p", kPauseNotice},
    {"PauseUnderKeyboardProtocol", true, KeyBytes('p', true), KeyBytes('6', true) + KeyBytes(' ', true),
     KeyBytes('p', true), kPauseNotice},
    {"PauseKeyUnderKeyboardProtocol", true, KeyPress("57362") + KeyRelease("57362"), KeyPress("54") + KeyRelease("54"),
     KeyPress("57362") + KeyRelease("57362"), kPauseNotice},
    {"HelpByQuestionMark", false, "?", "", "6", "F1 or ?                this help"},
    {"HelpByF1", false, "\x1bOP", "", " ", "Ctrl-Z                 suspend; fg brings the game back"},
    {"HelpUnderKeyboardProtocol", true, KeyBytes('?', true), KeyPress("54"), KeyRelease("54"),
     "Press any key to go back to the game."},
};

void PrintTo(const HoldAtTheStart& test, std::ostream* out) { *out << test.name; }

class HoldAtTheFirstKey : public ::testing::TestWithParam<HoldAtTheStart> {};

TEST_P(HoldAtTheFirstKey, SwallowsEveryKeyAndPutsTheFieldBackCellForCell) {
    const HoldAtTheStart& hold = GetParam();
    SessionOptions options;
    options.replies = hold.keyboardProtocol ? TerminalReplies::KeyboardProtocol : TerminalReplies::DeviceAttributes;
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::LevelStart, hold.keyboardProtocol));
    const TerminalModel field = Settled(session);

    std::size_t mark = session.OutputSize();
    session.Type(hold.start);
    ASSERT_TRUE(session.WaitFor(hold.shown, mark)) << Printable(session.Output().substr(mark));
    const TerminalModel shown = Settled(session);
    int changedRows = 0;
    // The pause box covers rows 11 to 13 and so changes three, the fewest that pass the check for
    // more than two.
    for (int row = 1; row <= 25; ++row) changedRows += shown.Row(row) != field.Row(row) ? 1 : 0;
    EXPECT_GT(changedRows, 2);
    EXPECT_FALSE(shown.cursorVisible);

    // Marked before both Type calls, so that a reply to either counts even if it comes before the
    // wait begins.
    mark = session.OutputSize();
    session.Type(hold.during);
    session.Type(hold.end);
    ASSERT_TRUE(session.WaitForMoreThan(mark)) << "the hold did not end";
    // The game still waits for its first key: the field as it was, and nothing moving.
    const TerminalModel back = Settled(session);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(back.Row(row), field.Row(row)) << "row " << row;

    // Only now may a key start the game: output after this '6' shows that the held keys were
    // dropped and the first key was still awaited.
    mark = session.OutputSize();
    session.Type(KeyBytes('6', hold.keyboardProtocol));
    EXPECT_TRUE(session.WaitForMoreThan(mark)) << "the game did not start";
    session.Type(KeyBytes('\x1b', hold.keyboardProtocol));
    const ExitResult result = session.WaitForExit();
    EXPECT_EQ(result.ShellStatus(), 0);
    EXPECT_TRUE(TerminalRestored(session));
}

INSTANTIATE_TEST_SUITE_P(Cases, HoldAtTheFirstKey, ::testing::ValuesIn(kHoldsAtTheStart),
                         [](const auto& test) { return std::string(test.param.name); });

// The pause notice's box: rows 11 to 13, columns 26 to 54.
constexpr int kNoticeTop = 11;
constexpr int kNoticeBottom = 13;
// The box's last cell in a repaint from top left to bottom right; the test watches it to learn
// when the box is gone.
constexpr int kNoticeRight = 54;

class PauseInPlay : public ::testing::TestWithParam<bool> {};

TEST_P(PauseInPlay, NothingMovesHoweverLongAndTheGameGoesOnFromWhereItStood) {
    const bool protocol = GetParam();
    SessionOptions options;
    options.replies = protocol ? TerminalReplies::KeyboardProtocol : TerminalReplies::DeviceAttributes;
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::MidGame, protocol));

    std::size_t mark = session.OutputSize();
    session.Type(KeyBytes('p', protocol));
    ASSERT_TRUE(session.WaitFor(kPauseNotice, mark)) << Printable(session.Output().substr(mark));
    const std::size_t paused = session.OutputSize();
    // Long for a game whose enemies step every 30 ms, and not a byte meanwhile.
    EXPECT_FALSE(session.WaitForMoreThan(paused, 1500ms)) << Printable(session.Output().substr(paused));
    session.Type(KeyBytes('4', protocol));
    // Still measured from paused, so the swallowed '4' may not cause a byte either, nor may
    // anything late from the first wait.
    EXPECT_FALSE(session.WaitForMoreThan(paused, 300ms)) << Printable(session.Output().substr(paused));
    // One copy serves for both text and length; two calls of Output could see different moments.
    const std::string atPause = session.Output();
    const TerminalModel held = ScreenAt(atPause, atPause.size());
    // Without the corner here the loop below would take the box for gone at the first byte.
    ASSERT_EQ(held.Cell(kNoticeBottom, kNoticeRight), "┘");

    mark = session.OutputSize();
    session.Type(KeyBytes('p', protocol));
    ASSERT_TRUE(session.WaitForMoreThan(mark));
    // The screen the moment the box is gone, its last cell put back, before any tick.
    TerminalModel back = ScreenAt(session.Output(), mark);
    bool gone = false;
    // Feeds one byte at a time to stop exactly where the corner changes, before a tick can move
    // anything. The position outlives each snapshot, so no byte is fed twice, and the model has to
    // carry a sequence cut between two calls.
    for (std::size_t at = mark; !gone;) {
        const std::string output = session.Output();
        for (; at < output.size() && !gone; ++at) {
            back.Feed(std::string_view(output).substr(at, 1));
            gone = back.Cell(kNoticeBottom, kNoticeRight) != "┘";
        }
        if (!gone) {
            // Returns at once if bytes came in after the snapshot was taken.
            ASSERT_TRUE(session.WaitForMoreThan(output.size())) << Printable(output.substr(mark));
        }
    }
    for (int row = 1; row <= 25; ++row) {
        // In held these rows show the box, so there is nothing to compare them with; only the
        // notice's absence is checked.
        if (row >= kNoticeTop && row <= kNoticeBottom) {
            EXPECT_EQ(back.Row(row).find("Paused"), std::string::npos) << back.Row(row);
            continue;
        }
        EXPECT_EQ(back.Row(row), held.Row(row)) << "row " << row;
    }

    // The game goes on, and ends as ever.
    EXPECT_TRUE(session.WaitForMoreThan(session.OutputSize()));
    session.Type(KeyBytes('\x1b', protocol));
    const ExitResult result = session.WaitForExit();
    EXPECT_EQ(result.ShellStatus(), 0);
    EXPECT_TRUE(TerminalRestored(session));
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseInPlay, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "KeyboardProtocol" : "PressesOnly"; });

enum class Notice { WindowTooSmall, Pause, Help, BackFromAStop };

struct EscapeCase {
    const char* name;
    Notice notice;
};

const EscapeCase kEscapes[] = {
    {"BehindTheSizeNotice", Notice::WindowTooSmall},
    {"BehindThePauseNotice", Notice::Pause},
    {"BehindTheHelp", Notice::Help},
    {"BehindTheNoticeAfterAStop", Notice::BackFromAStop},
};

void PrintTo(const EscapeCase& test, std::ostream* out) { *out << test.name; }

class EscapeBehindANotice : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeBehindANotice, EndsTheProgramWithTheTerminalRestoredAndCodeZero) {
    PtySession session;
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::MidGame));

    // Taken before the key or resize, so the wait can't be met by text already in the output.
    const std::size_t mark = session.OutputSize();
    switch (GetParam().notice) {
        case Notice::WindowTooSmall:
            session.Resize(60, 20);
            ASSERT_TRUE(session.WaitFor("press ESC to quit.", mark)) << Printable(session.Output().substr(mark));
            break;
        case Notice::Pause:
            session.Type("p");
            ASSERT_TRUE(session.WaitFor(kPauseNotice, mark)) << Printable(session.Output().substr(mark));
            break;
        case Notice::Help:
            session.Type("?");
            ASSERT_TRUE(session.WaitFor("this help", mark)) << Printable(session.Output().substr(mark));
            break;
        case Notice::BackFromAStop:
            session.Type("\x1a");
            // The stop must be seen before SIGCONT goes out; a SIGCONT that came first would be
            // spent, and nuv would then stay stopped.
            ASSERT_TRUE(session.WaitForStop());
            session.Signal(SIGCONT);
            ASSERT_TRUE(session.WaitFor(kResumeNotice, mark)) << Printable(session.Output().substr(mark));
            break;
    }
    // A bare ESC byte is enough, as Reach was called without the keyboard protocol.
    session.Type("\x1b");
    const ExitResult result = session.WaitForExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(TerminalRestored(session));
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeBehindANotice, ::testing::ValuesIn(kEscapes),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace nuv::badday
