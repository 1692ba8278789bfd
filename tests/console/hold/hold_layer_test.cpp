// The hold layer over the in-memory console, read through the console layer as
// the game reads it: which keys start and end each hold, what a hold shows and
// puts back, that no key of a hold reaches the game, that the game's time
// stands still, and that ESC behind a notice ends the program.
#include "console/hold/hold_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/core/cp437.h"
#include "console/core/forwarding_console.h"
#include "console/hold/hold_keys.h"
#include "console/hold/hold_overlay.h"
#include "console/memory/memory_console.h"
#include "console/core/us_keyboard.h"

namespace nuv {
namespace {

ConsoleKeyEvent Key(std::string_view name, bool shift = false, bool ctrl = false, bool alt = false) {
    return *UsKeyEvent(name, shift, ctrl, alt);
}

constexpr ConsoleInputEvent kResumed{ConsoleEventType::Resumed, {}};

// How a hold is started and ended in these tests: a key (or a resume) and
// the key that ends it.
struct HoldCase {
    const char* name;
    const char* startKey;  // nullptr: the backend reports a resume
    const char* endKey;
    bool pause;              // ends only by pause (or ESC); the others by any key
    std::string_view shown;  // a line the hold shows
};

const HoldCase kHolds[] = {
    {"pause by p", "p", "p", true, "Paused - press p to go on"},
    {"pause by the Pause key", "Pause", "Pause", true, "Paused - press p to go on"},
    {"pause ended by the Pause key", "p", "Pause", true, "Paused - press p to go on"},
    {"help by F1", "F1", "x", false, "Goal: close trails to claim 75% of the field; don't get caught."},
    {"help by ?", "?", "Space", false, "F1 or ?                this help"},
    {"back after a stop", nullptr, "Down", false, "Paused - press any key to go on"},
};

// Every code PollKey gives until the script runs dry.
std::vector<int> DrainPollKey() {
    std::vector<int> codes;
    try {
        for (;;) {
            if (const std::uint8_t code = PollKey(); code != 0) codes.push_back(code);
        }
    } catch (const MemoryConsoleStop&) {
    }
    return codes;
}

class HoldLayerTest : public ::testing::Test {
protected:
    HoldLayerTest() : hold(console, {.suspendKey = true}) {
        UseConsolePlatform(hold);
        InitConsole();
    }

    void StartHold(const HoldCase& c, std::int64_t time) {
        if (c.startKey == nullptr) {
            console.QueueEvent(time, kResumed);
        } else {
            console.QueueKey(time, Key(c.startKey));
        }
    }

    // A screen of many glyphs and colours, so that a cell put back wrongly shows.
    void FillPattern() {
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                console.FillCharacters({column, row}, static_cast<std::uint8_t>('!' + (row * 7 + column) % 90), 1);
                console.FillAttributes({column, row}, static_cast<std::uint16_t>((row + column * 3) % 256), 1);
            }
        }
        console.SetCursorPosition({59, 22});
        console.SetCursorInfo({25, true});
    }

    std::vector<ConsoleCell> AllCells() { return console.ReadCells({0, 0}, 80 * 25); }

    bool ScreenShows(std::string_view text) const {
        for (int row = 0; row < 25; ++row) {
            if (console.Screen().RowGlyphs(row).find(text) != std::string::npos) return true;
        }
        return false;
    }

    MemoryConsole console;
    HoldLayer hold;
};

TEST_F(HoldLayerTest, EachHoldShowsItsBoxOverTheFieldAndHidesTheCursor) {
    for (const HoldCase& c : kHolds) {
        SCOPED_TRACE(c.name);
        console.FlushInput();
        FillPattern();
        StartHold(c, console.Clock() + 10);
        EXPECT_EQ(DrainPollKey(), std::vector<int>{});  // the script ends inside the hold
        EXPECT_TRUE(ScreenShows(c.shown));
        EXPECT_FALSE(console.Screen().CursorInfo().visible);
    }
}

TEST_F(HoldLayerTest, ThePauseNoticeSitsInTheMiddleOfTheField) {
    console.QueueKey(10, Key("p"));
    DrainPollKey();
    // Rows 11 to 13 of the blank field, columns 24 to 56.
    const std::string picture[] = {
        "  ┌───────────────────────────┐  ",
        "  │ Paused - press p to go on │  ",
        "  └───────────────────────────┘  ",
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << 11 + row);
        EXPECT_EQ(Cp437TextToUtf8(console.Screen().RowGlyphs(10 + row).substr(23, 33)), picture[row]);
        EXPECT_EQ(console.Screen().CellAt(25, 10 + row).attribute, kHoldBoxAttribute);
        EXPECT_EQ(console.Screen().CellAt(53, 10 + row).attribute, kHoldBoxAttribute);
    }
}

TEST_F(HoldLayerTest, HelpThatThePlayerWasAwayFromEndsIntoTheWaitForAnyKey) {
    // The key that closes the help shows the notice that waits for any key.
    console.QueueKey(10, Key("F1"));
    console.QueueEvent(20, kResumed);
    console.QueueKey(30, Key("x"));
    EXPECT_EQ(DrainPollKey(), std::vector<int>{});
    EXPECT_TRUE(ScreenShows("Paused - press any key to go on"));
    EXPECT_FALSE(ScreenShows("this help"));

    // That wait takes a key of its own before the game gets the next.
    MemoryConsole fresh;
    HoldLayer layer(fresh, {});
    UseConsolePlatform(layer);
    fresh.QueueKey(10, Key("F1"));
    fresh.QueueEvent(20, kResumed);
    fresh.QueueKey(30, Key("x"));
    fresh.QueueKey(100, Key("4"));
    fresh.QueueKey(200, Key("8"));
    EXPECT_EQ(DrainPollKey(), std::vector<int>{'8'});
}

TEST_F(HoldLayerTest, TheHelpListsCtrlZAndCtrlCOnlyWhereTheyWork) {
    for (const HoldOptions options :
         {HoldOptions{.suspendKey = true, .stopKey = true}, HoldOptions{.suspendKey = false, .stopKey = true},
          HoldOptions{.suspendKey = false, .stopKey = false}}) {
        SCOPED_TRACE(testing::Message() << options.suspendKey << options.stopKey);
        MemoryConsole plain;
        HoldLayer layer(plain, options);
        UseConsolePlatform(layer);
        plain.QueueKey(10, Key("F1"));
        DrainPollKey();
        const auto listed = [&plain](std::string_view text) {
            for (int row = 0; row < 25; ++row) {
                if (plain.Screen().RowGlyphs(row).find(text) != std::string::npos) return true;
            }
            return false;
        };
        EXPECT_EQ(listed("Ctrl-Z"), options.suspendKey);
        EXPECT_EQ(listed("Ctrl-C"), options.stopKey);
        EXPECT_TRUE(listed("ESC"));
    }
}

TEST_F(HoldLayerTest, EndingAHoldPutsBackEveryCoveredCellAndTheCursor) {
    for (const HoldCase& c : kHolds) {
        SCOPED_TRACE(c.name);
        FillPattern();
        const std::vector<ConsoleCell> before = AllCells();
        const std::int64_t start = console.Clock();
        StartHold(c, start + 10);
        console.QueueKey(start + 5000, Key(c.endKey));
        EXPECT_EQ(DrainPollKey(), std::vector<int>{});
        EXPECT_TRUE(AllCells() == before);
        EXPECT_EQ(console.Screen().Cursor().column, 59);
        EXPECT_EQ(console.Screen().Cursor().row, 22);
        EXPECT_TRUE(console.Screen().CursorInfo().visible);
    }
}

TEST_F(HoldLayerTest, NoKeyOfAHoldReachesTheGame) {
    for (const HoldCase& c : kHolds) {
        SCOPED_TRACE(c.name);
        const std::int64_t start = console.Clock();
        console.QueueKey(start + 5, Key("4"));
        StartHold(c, start + 10);
        // A pause lets nothing through until pause again, and "?" or F1 do
        // not turn it into help; a modifier alone ends no hold.
        if (c.pause) {
            for (const char* key : {"Space", "6", "Enter", "?", "F1", "x"}) console.QueueKey(start + 100, Key(key));
        }
        console.QueueKey(start + 300, Key("Shift"));
        // Pressed during the hold and released after it: not the game's either.
        console.QueueKey(start + 850, Key("2"), 500);
        console.QueueKey(start + 900, Key(c.endKey));
        console.QueueKey(start + 2000, Key("8"));
        EXPECT_EQ(DrainPollKey(), (std::vector<int>{'4', '8'}));
    }
}

TEST_F(HoldLayerTest, APauseEndsOnlyByPauseOrEscape) {
    console.QueueKey(10, Key("p"));
    console.QueueKey(20, Key("x"));
    console.QueueKey(30, Key("Enter"));
    console.QueueKey(40, Key("P", true));  // "P" is a cursor key to the game, not the pause key
    EXPECT_EQ(DrainPollKey(), std::vector<int>{});
    EXPECT_TRUE(ScreenShows("Paused - press p to go on"));
}

TEST_F(HoldLayerTest, EscapeBehindEachNoticeEndsTheProgramWithTheScreenClearedAndTheCursorShown) {
    for (const HoldCase& c : kHolds) {
        SCOPED_TRACE(c.name);
        FillPattern();
        console.SetCursorInfo({25, false});
        const std::int64_t start = console.Clock();
        StartHold(c, start + 10);
        console.QueueKey(start + 20, Key("Esc"));
        try {
            DrainPollKey();
            ADD_FAILURE() << "the program went on";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.exitCode, 0);
        }
        for (int row = 0; row < 25; ++row) EXPECT_EQ(console.Screen().RowGlyphs(row), std::string(80, ' '));
        EXPECT_TRUE(console.Screen().CursorInfo().visible);
        console.FlushInput();
    }
}

TEST_F(HoldLayerTest, APauseDuringASleepStopsItsTimeAndTheRestIsSleptAfter) {
    console.QueueKey(50, Key("p"));
    console.QueueKey(10'050, Key("p"));
    console.QueueKey(60, Key("6"));  // typed during the pause: swallowed
    const std::uint32_t before = GetTickCount();
    Pause(150);
    EXPECT_EQ(console.Clock(), 10'150);
    EXPECT_EQ(GetTickCount() - before, 150u);
    EXPECT_EQ(DrainPollKey(), std::vector<int>{});
}

TEST_F(HoldLayerTest, AKeyOfTheGameDuringASleepNeitherShortensNorLengthensIt) {
    console.QueueKey(40, Key("6"));
    console.QueueKey(80, Key("p"));  // behind the game's key: a pause once the game has read its key
    Pause(150);
    EXPECT_EQ(console.Clock(), 150);
    EXPECT_EQ(PollKey(), '6');
    console.QueueKey(5'000, Key("p"));
    EXPECT_EQ(PollKey(), 0);  // the pause ran here, from 150 to 5000
    EXPECT_EQ(console.Clock(), 5'000);
    EXPECT_EQ(GetTickCount(), 150u);
}

// A layer between the hold layer and the backend that changes nothing, as a
// later one might: the pause typed during a sleep must still hold at once.
class PassingLayer final : public ForwardingConsole {
public:
    using ForwardingConsole::ForwardingConsole;
};

TEST(HoldLayerOverAnotherLayer, APauseDuringASleepStillHoldsAtOnce) {
    MemoryConsole console;
    PassingLayer between(console);
    console.QueueKey(30, Key("6"));
    EXPECT_EQ(between.SleepUntilInput(100), 70);
    EXPECT_EQ(console.Clock(), 30);
    console.FlushInput();

    HoldLayer hold(between, {});
    UseConsolePlatform(hold);
    InitConsole();
    const std::int64_t start = console.Clock();
    console.QueueKey(start + 50, Key("p"));
    console.QueueKey(start + 10'050, Key("p"));
    const std::uint32_t before = GetTickCount();
    Pause(150);
    EXPECT_EQ(console.Clock(), start + 10'150);
    EXPECT_EQ(GetTickCount() - before, 150u);
}

// A backend whose player last came by touch, through a layer between, as
// the page's stack has them.
class TouchedConsole final : public ForwardingConsole {
public:
    using ForwardingConsole::ForwardingConsole;
    bool LastInputByTouch() override { return true; }
};

TEST(HoldLayerByTouch, EachHoldNamesTheButtonsAndNoKey) {
    for (const HoldCase& c : kHolds) {
        SCOPED_TRACE(c.name);
        MemoryConsole console;
        TouchedConsole touched(console);
        PassingLayer between(touched);
        HoldLayer hold(between, {});
        UseConsolePlatform(hold);
        InitConsole();
        if (c.startKey == nullptr) {
            console.QueueEvent(10, kResumed);
        } else {
            console.QueueKey(10, Key(c.startKey));
        }
        DrainPollKey();
        std::string screen;
        for (int row = 0; row < 25; ++row) screen += console.Screen().RowGlyphs(row) + "\n";
        const bool help = screen.find("this help") != std::string::npos;
        const std::vector<std::string_view> named =
            help ? std::vector<std::string_view>{"Buttons", "Help                   this help",
                                                 "Tap the screen to go back to the game."}
                 : std::vector<std::string_view>{c.pause ? "Paused - tap Pause to go on" : "Paused - tap to go on"};
        for (const std::string_view shown : named) {
            EXPECT_NE(screen.find(shown), std::string::npos) << shown;
        }
        for (const std::string_view key : {"press", "Press", "ESC", "F1", "Cursor keys"}) {
            EXPECT_EQ(screen.find(key), std::string::npos) << key;
        }
    }
}

struct ClassifyCase {
    const char* key;
    bool shift, ctrl, alt;
    HoldKey meaning;
};

constexpr ClassifyCase kClassifyCases[] = {
    {"p", false, false, false, HoldKey::Pause},    {"Pause", false, false, false, HoldKey::Pause},
    {"P", true, false, false, HoldKey::None},      {"p", false, true, false, HoldKey::None},
    {"p", false, false, true, HoldKey::None},      {"F1", false, false, false, HoldKey::Help},
    {"?", false, false, false, HoldKey::Help},     {"F1", true, false, false, HoldKey::None},
    {"Esc", false, false, false, HoldKey::Escape}, {"Down", false, false, false, HoldKey::None},
    {"Shift", false, false, false, HoldKey::None},
};

TEST(HoldKeys, OnlyTheirOwnKeysStartHoldsAndPressAndReleaseAgree) {
    for (const ClassifyCase& c : kClassifyCases) {
        SCOPED_TRACE(c.key);
        ConsoleKeyEvent key = Key(c.key, c.shift, c.ctrl, c.alt);
        key.bKeyDown = false;
        EXPECT_EQ(ClassifyHoldKey(key), c.meaning);
        key.bKeyDown = true;
        EXPECT_EQ(ClassifyHoldKey(key), c.meaning);
    }
}

}  // namespace
}  // namespace nuv
