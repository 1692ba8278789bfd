// The layer's operations over the in-memory console: keys counted at their
// release, the waits of PollKey and WaitKey, and the screen operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/memory/memory_console.h"
#include "console/core/us_keyboard.h"

namespace nuv {
namespace {

ConsoleKeyEvent Key(std::string_view name, bool shift = false, bool ctrl = false, bool alt = false) {
    return *UsKeyEvent(name, shift, ctrl, alt);
}

class ConsoleLayer : public ::testing::Test {
protected:
    explicit ConsoleLayer(ConsoleSize size = {80, 25}) : console(0, MemoryConsole::kDefaultMaxMs, size) {
        UseConsolePlatform(console);
        InitConsole();
    }

    // Every code PollKey gives until the script runs dry; polling without a
    // pause lets the console's waiting rule skip ahead to the next key.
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

    MemoryConsole console;
};

struct PollCase {
    const char* key;
    bool shift, ctrl, alt;
    int code;
};

// Extended keys come out of PollKey as their second code and so look like characters.
constexpr PollCase kPollCases[] = {
    {"Up", false, false, false, 72},   {"Left", false, false, false, 75}, {"Right", false, false, false, 77},
    {"Down", false, false, false, 80}, {"n", false, false, true, 49},     {"2", false, false, true, 121},
    {"a", false, true, false, 1},      {"a", false, false, true, 30},     {"Tab", true, false, false, 15},
    {"F1", false, true, false, 94},    {"x", true, false, false, 'X'},    {"Esc", false, false, false, 27},
};

TEST_F(ConsoleLayer, PollKeyFoldsExtendedKeysIntoTheirSecondCode) {
    std::int64_t time = 10;
    for (const PollCase& c : kPollCases) console.QueueKey(time += 10, Key(c.key, c.shift, c.ctrl, c.alt));
    std::vector<int> expected;
    for (const PollCase& c : kPollCases) expected.push_back(c.code);
    EXPECT_EQ(DrainPollKey(), expected);
}

TEST_F(ConsoleLayer, ReadKeyCodeGivesZeroThenThePendingCode) {
    console.QueueKey(5, Key("a", false, false, true));
    console.QueueKey(6, Key("b"));
    EXPECT_EQ(ReadKeyCode(), 0);
    EXPECT_EQ(ReadKeyCode(), 30);
    EXPECT_EQ(ReadKeyCode(), 'b');
}

TEST_F(ConsoleLayer, HeldKeyCountsOnceAtItsReleaseAndHoldsPollKey) {
    console.QueueKey(10, Key("Up"), 500);
    Pause(10);
    // The press is queued, so PollKey reads on and waits for the release.
    EXPECT_EQ(PollKey(), 72);
    EXPECT_EQ(console.Clock(), 510);
    EXPECT_EQ(PollKey(), 0);
}

TEST_F(ConsoleLayer, LoneModifiersGiveNoCode) {
    std::int64_t time = 10;
    for (const char* name : {"Shift", "Ctrl", "Alt", "CapsLock"}) console.QueueKey(time += 10, Key(name));
    console.QueueKey(time += 10, Key("q"));
    EXPECT_EQ(DrainPollKey(), std::vector<int>{'q'});
}

TEST_F(ConsoleLayer, WaitKeyDropsAKeyHeldBeforeTheCallAndLeavesTheNextInTheQueue) {
    console.QueueKey(10, Key("a"), 100);
    console.QueueKey(300, Key("b"));
    Pause(20);
    WaitKey();
    EXPECT_EQ(console.Clock(), 300);
    EXPECT_TRUE(KeyAvailable());
    EXPECT_EQ(PollKey(), 'b');
}

TEST_F(ConsoleLayer, WriteAtLeavesTheCursorAfterTheTextAndColoursOnlyItsCells) {
    WriteAt(3, 5, "abc", 2);
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_EQ(CursorColumn(), 8);
    EXPECT_EQ(console.Screen().RowGlyphs(2).substr(3, 5), " abc ");
    EXPECT_EQ(console.Screen().CellAt(3, 2).attribute, 7);
    for (int column = 4; column <= 6; ++column) EXPECT_EQ(console.Screen().CellAt(column, 2).attribute, 2);
    EXPECT_EQ(console.Screen().CellAt(7, 2).attribute, 7);

    WriteAt(10, 20, "", 4);
    EXPECT_EQ(CursorRow(), 10);
    EXPECT_EQ(CursorColumn(), 20);
    EXPECT_EQ(console.Screen().CellAt(19, 9).attribute, 7);
}

TEST_F(ConsoleLayer, WriteAtWrapsPastTheLastColumnWithItsColour) {
    WriteAt(1, 79, "wxyz", 4);
    EXPECT_EQ(console.Screen().RowGlyphs(0).substr(78), "wx");
    EXPECT_EQ(console.Screen().RowGlyphs(1).substr(0, 3), "yz ");
    EXPECT_EQ(console.Screen().CellAt(1, 1).attribute, 4);
    EXPECT_EQ(console.Screen().CellAt(2, 1).attribute, 7);
    EXPECT_EQ(CursorRow(), 2);
    EXPECT_EQ(CursorColumn(), 3);
}

TEST_F(ConsoleLayer, DimTextClearsTheIntensityBitForClearAndNewText) {
    console.SetTextAttribute(0x1F);
    InitConsole();
    DimText();
    EXPECT_EQ(console.TextAttribute(), 0x17);
    WriteAt(1, 1, "x", 2);
    ClearScreen();
    EXPECT_EQ(console.Screen().CellAt(0, 0).attribute, 0x17);
}

struct CursorShapeCase {
    int size;
    bool visible;
    int expectedSize;
};

TEST_F(ConsoleLayer, SetCursorShapeTakesOnlySizesFrom1To100) {
    constexpr CursorShapeCase kCases[] = {
        {50, false, 50}, {0, true, 50}, {101, false, 50}, {1, true, 1}, {100, false, 100}, {-3, true, 100},
    };
    for (const CursorShapeCase& c : kCases) {
        SCOPED_TRACE(c.size);
        SetCursorShape(c.size, c.visible);
        EXPECT_EQ(GetCursorSize(), c.expectedSize);
        EXPECT_EQ(console.CursorInfo().visible, c.visible);
    }
}

TEST_F(ConsoleLayer, SetTextModeAsksFor25Or50RowsAndARefusalChangesNothing) {
    SetTextMode(3 | 0x100);
    EXPECT_EQ(console.BufferSize().rows, 50);
    SetTextMode(3);
    EXPECT_EQ(console.BufferSize().rows, 25);
    console.RefuseResize(true);
    SetTextMode(3 | 0x100);
    EXPECT_EQ(console.BufferSize().rows, 25);
    EXPECT_EQ(console.BufferSize().columns, 80);
}

TEST_F(ConsoleLayer, TitleIsSetAndCutAt255Bytes) {
    SetWindowTitle("   NUV  1.1   ");
    EXPECT_EQ(console.Screen().Title(), "   NUV  1.1   ");
    SetWindowTitle(std::string(300, 't'));
    EXPECT_EQ(console.Screen().Title().size(), 255u);
}

class LargeConsoleLayer : public ConsoleLayer {
protected:
    LargeConsoleLayer() : ConsoleLayer({100, 40}) {}
};

TEST_F(LargeConsoleLayer, ClearScreenClearsTheWholeLargerBuffer) {
    WriteAt(40, 95, "zz", 4);
    WriteAt(1, 1, "a", 2);
    ClearScreen();
    for (int row = 0; row < 40; ++row) {
        EXPECT_EQ(console.Screen().RowGlyphs(row), std::string(100, ' ')) << row;
        for (int column = 0; column < 100; ++column) ASSERT_EQ(console.Screen().CellAt(column, row).attribute, 7);
    }
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST(ConsoleStartup, InitConsoleSetsInputMode7AndDropsKeysTypedBefore) {
    MemoryConsole console;
    console.QueueKey(0, *UsKeyEvent("a"));
    console.QueueKey(50, *UsKeyEvent("b"));
    UseConsolePlatform(console);
    InitConsole();
    EXPECT_EQ(console.InputMode(), 7u);
    EXPECT_EQ(ReadKeyCode(), 'b');
}

}  // namespace
}  // namespace nuv
