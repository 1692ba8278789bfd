// The Win32 backend and the console layer above it, on a real console: each
// test drives the layer or the backend and reads the result back through the
// console's own functions.
#include "console/win32/win32_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/core/console.h"
#include "console/hold/hold_layer.h"
#include "console/core/native_console.h"
#include "console/win32/windows_api.h"

namespace nuv {
namespace {

HANDLE OpenConsoleDevice(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

// What a test may change in the console, put back after it.
struct ConsoleSnapshot {
    DWORD inputMode = 0;
    UINT outputCodePage = 0;
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    CONSOLE_CURSOR_INFO cursor{};
    std::string title;

    static ConsoleSnapshot Take(HANDLE input, HANDLE output) {
        ConsoleSnapshot snapshot;
        GetConsoleMode(input, &snapshot.inputMode);
        snapshot.outputCodePage = GetConsoleOutputCP();
        GetConsoleScreenBufferInfo(output, &snapshot.screen);
        GetConsoleCursorInfo(output, &snapshot.cursor);
        char title[1024] = {};
        GetConsoleTitleA(title, sizeof title);
        snapshot.title = title;
        return snapshot;
    }

    void Restore(HANDLE input, HANDLE output) const {
        SetConsoleMode(input, inputMode);
        SetConsoleOutputCP(outputCodePage);
        // The buffer never gets smaller than the window, nor the window larger
        // than the buffer: the buffer is tried on both sides of the window.
        SetConsoleScreenBufferSize(output, screen.dwSize);
        SetConsoleWindowInfo(output, TRUE, &screen.srWindow);
        SetConsoleScreenBufferSize(output, screen.dwSize);
        SetConsoleTextAttribute(output, screen.wAttributes);
        SetConsoleCursorInfo(output, &cursor);
        SetConsoleTitleA(title.c_str());
    }
};

INPUT_RECORD KeyRecord(bool down, WORD virtualKey, WORD scanCode, char character, DWORD controlKeys = 0) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.wVirtualScanCode = scanCode;
    record.Event.KeyEvent.uChar.AsciiChar = character;
    record.Event.KeyEvent.dwControlKeyState = controlKeys;
    return record;
}

// A press and its release.
std::vector<INPUT_RECORD> Keystroke(WORD virtualKey, WORD scanCode, char character, DWORD controlKeys = 0) {
    return {KeyRecord(true, virtualKey, scanCode, character, controlKeys),
            KeyRecord(false, virtualKey, scanCode, character, controlKeys)};
}

// The backend, with a count of the input checks that found the queue empty:
// it tells a second thread when the game has got as far as waiting for input.
class WatchedWin32Console : public Win32Console {
public:
    using Win32Console::Win32Console;

    std::uint32_t PendingEventCount() override {
        const std::uint32_t count = Win32Console::PendingEventCount();
        if (count == 0) ++emptyChecks;
        return count;
    }

    std::atomic<int> emptyChecks{0};
};

class Win32ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        input_ = OpenConsoleDevice("CONIN$");
        output_ = OpenConsoleDevice("CONOUT$");
        if (input_ == INVALID_HANDLE_VALUE || output_ == INVALID_HANDLE_VALUE) {
            CloseHandles();
            AllocConsole();
            input_ = OpenConsoleDevice("CONIN$");
            output_ = OpenConsoleDevice("CONOUT$");
        }
        if (input_ == INVALID_HANDLE_VALUE || output_ == INVALID_HANDLE_VALUE) {
            CloseHandles();
            GTEST_SKIP() << "no console to test on";
        }
        // The text stream gets a handle of its own, which closing the stream closes.
        const HANDLE textHandle = OpenConsoleDevice("CONOUT$");
        text_ = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(textHandle), _O_WRONLY | _O_BINARY), "wb");
        ASSERT_NE(text_, nullptr);
        snapshot_ = ConsoleSnapshot::Take(input_, output_);
        FlushConsoleInputBuffer(input_);
        console_ = std::make_unique<WatchedWin32Console>(input_, output_, text_);
        UseConsolePlatform(*console_);
    }

    void TearDown() override {
        if (console_) snapshot_.Restore(input_, output_);
        if (text_) std::fclose(text_);
        CloseHandles();
    }

    void CloseHandles() {
        if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
        if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
        input_ = output_ = INVALID_HANDLE_VALUE;
    }

    void Queue(const std::vector<INPUT_RECORD>& records) {
        DWORD written = 0;
        ASSERT_TRUE(WriteConsoleInputA(input_, records.data(), static_cast<DWORD>(records.size()), &written));
        ASSERT_EQ(written, records.size());
    }

    // Glyph bytes of `count` cells from a 1-based row and column.
    std::string GlyphsAt(int row, int column, int count) {
        std::string glyphs(static_cast<std::size_t>(count), '\0');
        DWORD read = 0;
        ReadConsoleOutputCharacterA(output_, glyphs.data(), static_cast<DWORD>(count),
                                    COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)}, &read);
        glyphs.resize(read);
        return glyphs;
    }

    std::vector<WORD> AttributesAt(int row, int column, int count) {
        std::vector<WORD> attributes(static_cast<std::size_t>(count));
        DWORD read = 0;
        ReadConsoleOutputAttribute(output_, attributes.data(), static_cast<DWORD>(count),
                                   COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)}, &read);
        attributes.resize(read);
        return attributes;
    }

    // A buffer of this size with an 80 by 25 window onto it. A console refuses a
    // buffer smaller than its window, and wine's opens with 150 rows in view.
    bool ResizeBuffer(SHORT columns, SHORT rows) {
        const SMALL_RECT window{0, 0, 79, 24};
        SetConsoleWindowInfo(output_, TRUE, &window);
        return SetConsoleScreenBufferSize(output_, COORD{columns, rows}) != FALSE;
    }

    CONSOLE_SCREEN_BUFFER_INFO ScreenInfo() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(output_, &info);
        return info;
    }

    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE output_ = INVALID_HANDLE_VALUE;
    std::FILE* text_ = nullptr;
    ConsoleSnapshot snapshot_;
    std::unique_ptr<WatchedWin32Console> console_;
};

TEST_F(Win32ConsoleTest, InitConsoleSetsInputModeSevenDropsEarlyKeysAndTakesTheAttribute) {
    SetConsoleTextAttribute(output_, 0x1E);
    Queue(Keystroke('A', 30, 'a'));

    InitConsole();

    DWORD mode = 0;
    GetConsoleMode(input_, &mode);
    EXPECT_EQ(mode, 7u);
    EXPECT_FALSE(KeyAvailable());
    DimText();
    EXPECT_EQ(ScreenInfo().wAttributes, 0x16);
}

TEST_F(Win32ConsoleTest, WriteAtPlacesTheTextInItsColourAndLeavesTheCursorAfterIt) {
    SetTextMode(3);
    InitConsole();
    const int columns = console_->BufferSize().columns;

    WriteAt(3, 5, "abc", 0x1E);
    EXPECT_EQ(GlyphsAt(3, 5, 3), "abc");
    EXPECT_EQ(AttributesAt(3, 5, 3), (std::vector<WORD>{0x1E, 0x1E, 0x1E}));
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_EQ(CursorColumn(), 8);

    // A text past the right edge goes on in the next row, colour and all.
    WriteAt(4, columns - 1, "wxyz", 0x2F);
    EXPECT_EQ(GlyphsAt(4, columns - 1, 4), "wxyz");
    EXPECT_EQ(AttributesAt(4, columns - 1, 4), (std::vector<WORD>{0x2F, 0x2F, 0x2F, 0x2F}));
    EXPECT_EQ(CursorRow(), 5);
    EXPECT_EQ(CursorColumn(), 3);

    WriteAt(7, 9, "", 0x2F);
    EXPECT_EQ(CursorRow(), 7);
    EXPECT_EQ(CursorColumn(), 9);
}

TEST_F(Win32ConsoleTest, AFailedWriteEndsTheProgramWithTheWriteFailureCode) {
    // A stream that takes no output stands for standard output gone away.
    std::FILE* refusing = std::fopen("NUL", "rb");
    ASSERT_NE(refusing, nullptr);
    Win32Console console(input_, output_, refusing);
    UseConsolePlatform(console);

    int exitCode = 0;
    try {
        WriteAt(1, 1, "abc", 7);
    } catch (const ProgramExit& exit) {
        exitCode = exit.exitCode;
    }
    std::fclose(refusing);
    UseConsolePlatform(*console_);
    EXPECT_EQ(exitCode, 74);
}

TEST_F(Win32ConsoleTest, GlyphsAreShownAsCodePage437) {
    SetOutputCodePage(437);
    EXPECT_EQ(GetConsoleOutputCP(), 437u);
    InitConsole();

    WriteAt(2, 1, "\xDA\xC4\xBF\xB0", 2);

    wchar_t shown[4] = {};
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output_, shown, 4, COORD{0, 1}, &read);
    ASSERT_EQ(read, 4u);
    EXPECT_EQ(std::wstring(shown, 4), L"\u250C\u2500\u2510\u2591");
}

TEST_F(Win32ConsoleTest, ClearScreenBlanksTheWholeBufferInTheTextAttribute) {
    ASSERT_TRUE(ResizeBuffer(90, 40));
    SetConsoleTextAttribute(output_, 0x17);
    InitConsole();
    WriteAt(1, 1, "top", 0x4F);
    WriteAt(40, 88, "end", 0x4F);

    ClearScreen();

    EXPECT_EQ(GlyphsAt(1, 1, 3), "   ");
    EXPECT_EQ(GlyphsAt(40, 88, 3), "   ");
    EXPECT_EQ(AttributesAt(40, 88, 3), (std::vector<WORD>{0x17, 0x17, 0x17}));
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(Win32ConsoleTest, TextModeAsksForEightyColumnsByTwentyFiveOrFiftyRows) {
    SetTextMode(0x103);
    EXPECT_EQ(console_->BufferSize().columns, 80);
    EXPECT_EQ(console_->BufferSize().rows, 50);
    SetTextMode(3);
    EXPECT_EQ(console_->BufferSize().columns, 80);
    EXPECT_EQ(console_->BufferSize().rows, 25);
}

TEST_F(Win32ConsoleTest, CursorShapeKeepsItsSizeUnlessTheNewOneIsAPercentage) {
    SetCursorShape(60, false);
    CONSOLE_CURSOR_INFO info{};
    GetConsoleCursorInfo(output_, &info);
    EXPECT_EQ(info.dwSize, 60u);
    EXPECT_FALSE(info.bVisible);

    SetCursorShape(0, true);
    GetConsoleCursorInfo(output_, &info);
    EXPECT_EQ(info.dwSize, 60u);
    EXPECT_TRUE(info.bVisible);
    EXPECT_EQ(GetCursorSize(), 60);
}

TEST_F(Win32ConsoleTest, WindowTitleIsSet) {
    SetWindowTitle("   NUV  1.1   ");
    char title[64] = {};
    GetConsoleTitleA(title, sizeof title);
    EXPECT_STREQ(title, "   NUV  1.1   ");
}

struct KeyCase {
    const char* name;
    std::vector<INPUT_RECORD> events;
    std::vector<std::uint8_t> codes;  // as ReadKeyCode returns them
};

TEST_F(Win32ConsoleTest, KeysFromTheConsoleQueueGiveTheirCodesAtRelease) {
    const KeyCase cases[] = {
        {"a letter", Keystroke('A', 30, 'a'), {'a'}},
        {"Up without the enhanced-key bit", Keystroke(VK_UP, 72, 0), {0, 72}},
        {"Ctrl+F1", Keystroke(VK_F1, 59, 0, LEFT_CTRL_PRESSED), {0, 94}},
        {"Alt+a", Keystroke('A', 30, 'a', LEFT_ALT_PRESSED), {0, 30}},
        // As wine's console reports Escape: no character.
        {"Escape without its character", Keystroke(VK_ESCAPE, 1, 0), {27}},
        {"a key without its scan code", Keystroke(VK_LEFT, 0, 0), {0, 75}},
        // As wine's console reports Home or End from a terminal: no key at all.
        // Its release gives 0, so that PollKey goes on at once.
        {"an event that names no key", Keystroke(0, 0, 0), {0, 0}},
        {"Shift alone, then c",
         [] {
             std::vector<INPUT_RECORD> events = Keystroke(VK_SHIFT, 42, 0, SHIFT_PRESSED);
             for (const INPUT_RECORD& record : Keystroke('C', 46, 'c')) events.push_back(record);
             return events;
         }(),
         {'c'}},
    };
    InitConsole();
    for (const KeyCase& keyCase : cases) {
        SCOPED_TRACE(keyCase.name);
        Queue(keyCase.events);
        EXPECT_TRUE(KeyAvailable());
        std::vector<std::uint8_t> codes;
        for (std::size_t i = 0; i < keyCase.codes.size(); ++i) codes.push_back(ReadKeyCode());
        EXPECT_EQ(codes, keyCase.codes);
        EXPECT_FALSE(KeyAvailable());
    }
}

TEST_F(Win32ConsoleTest, AnyQueuedEventCountsAsInputButOnlyAKeyGivesACode) {
    InitConsole();
    EXPECT_EQ(PollKey(), 0);

    INPUT_RECORD focus{};
    focus.EventType = FOCUS_EVENT;
    focus.Event.FocusEvent.bSetFocus = TRUE;
    std::vector<INPUT_RECORD> events{focus};
    for (const INPUT_RECORD& record : Keystroke('Z', 44, 'z')) events.push_back(record);
    Queue(events);

    EXPECT_EQ(console_->PendingEventCount(), 3u);
    EXPECT_EQ(console_->ReadEvent().type, ConsoleEventType::Other);
    EXPECT_EQ(PollKey(), 'z');
    EXPECT_EQ(PollKey(), 0);
}

TEST_F(Win32ConsoleTest, WaitKeyWaitsForTheReleaseOfAHeldKeyDropsItAndLeavesTheNextInputQueued) {
    InitConsole();
    Queue(Keystroke('A', 30, 'a'));
    Queue({KeyRecord(true, 'B', 48, 'b')});

    // Plays the keyboard from a second thread. b is released once the game has
    // taken the press and waits for the release; c is pressed once the game has
    // found the queue empty at the end of the dropping: the next check of the
    // wait sleeps on the input handle until c comes, and returns only then.
    std::thread keyboard([this] {
        DWORD count = 1;
        while (GetNumberOfConsoleInputEvents(input_, &count) && count != 0) ::Sleep(1);
        const int emptyBefore = console_->emptyChecks;
        Queue({KeyRecord(false, 'B', 48, 'b')});
        while (console_->emptyChecks < emptyBefore + 1) ::Sleep(1);
        Queue({KeyRecord(true, 'C', 46, 'c')});
    });
    WaitKey();
    keyboard.join();

    EXPECT_EQ(console_->PendingEventCount(), 1u);
    Queue({KeyRecord(false, 'C', 46, 'c')});
    EXPECT_EQ(PollKey(), 'c');
}

TEST_F(Win32ConsoleTest, ToneLastsItsWholeDurationEvenWhereTheBeeperReturnsAtOnce) {
    struct ToneCase {
        int hertz;
        int milliseconds;
    };
    // 20 Hz lies below what the beeper sounds: it is kept as silence.
    constexpr ToneCase kTones[] = {{440, 120}, {20, 60}};
    // The system clock may step in ticks of up to 16 ms.
    constexpr DWORD kClockStep = 16;
    for (const ToneCase& tone : kTones) {
        SCOPED_TRACE(tone.hertz);
        const DWORD start = ::GetTickCount();
        PlayTone(tone.hertz, tone.milliseconds);
        EXPECT_GE(::GetTickCount() - start + kClockStep, static_cast<DWORD>(tone.milliseconds));
    }
}

TEST_F(Win32ConsoleTest, ReadCellsGivesBackWhatWasWrittenClippedAtTheBufferEnd) {
    ASSERT_TRUE(ResizeBuffer(80, 25));
    InitConsole();
    WriteAt(3, 5, "ab\xC4", 0x1E);
    const std::vector<ConsoleCell> cells = console_->ReadCells({4, 2}, 4);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], (ConsoleCell{'a', 0x1E}));
    EXPECT_EQ(cells[2], (ConsoleCell{0xC4, 0x1E}));
    EXPECT_EQ(cells[3].glyph, static_cast<std::uint8_t>(GlyphsAt(3, 8, 1)[0]));
    EXPECT_EQ(console_->ReadCells({78, 24}, 10).size(), 2u);
}

// The holds on the console itself: while one shows, a second thread plays
// the keyboard; the game reads only the key typed after the hold.
class Win32HoldTest : public Win32ConsoleTest {
protected:
    void SetUp() override {
        Win32ConsoleTest::SetUp();
        if (!console_) return;
        ASSERT_TRUE(ResizeBuffer(80, 25));
        hold_ = std::make_unique<HoldLayer>(*console_, HoldOptions{});
        UseConsolePlatform(*hold_);
        InitConsole();
        SetOutputCodePage(437);
    }

    // Waits until the screen shows `text`, then types `keys`; gives up after ten seconds.
    std::thread TypeOnceShown(std::string text, std::vector<INPUT_RECORD> keys, std::atomic<bool>& shown) {
        return std::thread([this, text, keys, &shown] {
            for (int tries = 0; tries < 10'000; ++tries) {
                if (GlyphsAt(1, 1, 80 * 25).find(text) != std::string::npos) {
                    shown = true;
                    break;
                }
                ::Sleep(1);
            }
            Queue(keys);
        });
    }

    std::unique_ptr<HoldLayer> hold_;
};

TEST_F(Win32HoldTest, PauseAndHelpSwallowTheirKeysAndPutTheScreenBack) {
    struct HoldCase {
        const char* name;
        std::vector<INPUT_RECORD> start;
        const char* shown;
        std::vector<INPUT_RECORD> end;
    };
    const auto keys = [](std::initializer_list<std::vector<INPUT_RECORD>> strokes) {
        std::vector<INPUT_RECORD> all;
        for (const auto& stroke : strokes) all.insert(all.end(), stroke.begin(), stroke.end());
        return all;
    };
    const HoldCase cases[] = {
        {"p", Keystroke('P', 25, 'p'), "Paused - press p to go on",
         keys({Keystroke('6', 7, '6'), Keystroke(VK_F1, 59, 0), Keystroke('P', 25, 'p')})},
        {"Pause", Keystroke(VK_PAUSE, 69, 0), "Paused - press p to go on", Keystroke(VK_PAUSE, 69, 0)},
        {"F1", Keystroke(VK_F1, 59, 0), "this help", Keystroke(VK_SPACE, 57, ' ')},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen();
        for (int row = 1; row <= 24; ++row) WriteAt(row, 1, std::string(80, static_cast<char>('A' + row)), row);
        const std::string before = GlyphsAt(1, 1, 80 * 24);
        const std::vector<WORD> colours = AttributesAt(1, 1, 80 * 24);
        Queue(c.start);
        std::atomic<bool> shown{false};
        std::thread keyboard = TypeOnceShown(c.shown, keys({c.end, Keystroke('A', 30, 'a')}), shown);
        std::uint8_t code = 0;
        while (code == 0) code = PollKey();
        keyboard.join();
        EXPECT_TRUE(shown);
        EXPECT_EQ(code, 'a');
        EXPECT_EQ(GlyphsAt(1, 1, 80 * 24), before);
        EXPECT_EQ(AttributesAt(1, 1, 80 * 24), colours);
    }
}

TEST_F(Win32HoldTest, EscapeBehindTheHelpEndsTheProgramWithCodeZero) {
    Queue(Keystroke(VK_OEM_2, 53, '?'));
    std::atomic<bool> shown{false};
    std::thread keyboard = TypeOnceShown("this help", Keystroke(VK_ESCAPE, 1, 0), shown);
    int exitCode = -1;
    try {
        for (;;) PollKey();
    } catch (const ProgramExit& exit) {
        exitCode = exit.exitCode;
    }
    keyboard.join();
    EXPECT_TRUE(shown);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(GlyphsAt(1, 1, 80 * 25), std::string(80 * 25, ' '));
}

// Swaps the process's standard handles for the test's console and back.
class StandardHandles {
public:
    StandardHandles(HANDLE input, HANDLE output)
        : input_(GetStdHandle(STD_INPUT_HANDLE)), output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
        SetStdHandle(STD_INPUT_HANDLE, input);
        SetStdHandle(STD_OUTPUT_HANDLE, output);
    }
    ~StandardHandles() {
        SetStdHandle(STD_INPUT_HANDLE, input_);
        SetStdHandle(STD_OUTPUT_HANDLE, output_);
    }
    StandardHandles(const StandardHandles&) = delete;
    StandardHandles& operator=(const StandardHandles&) = delete;

private:
    HANDLE input_;
    HANDLE output_;
};

TEST_F(Win32ConsoleTest, TheNativeConsoleIsRestoredOnEveryWayOut) {
    struct Ending {
        const char* name;
        void (*end)();
        int exitCode;
    };
    const Ending endings[] = {
        {"EndProgram", [] { EndProgram(3); }, 3},
        {"an error", [] { throw std::runtime_error("broken"); }, 1},
        {"returning", [] {}, 0},
    };
    const StandardHandles standard(input_, output_);
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        SetConsoleMode(input_, ENABLE_PROCESSED_INPUT);
        SetConsoleOutputCP(850);
        ASSERT_TRUE(ResizeBuffer(90, 40));
        SetConsoleTextAttribute(output_, 0x1F);
        const CONSOLE_CURSOR_INFO cursor{30, TRUE};
        SetConsoleCursorInfo(output_, &cursor);
        SetConsoleTitleA("before the game");
        const ConsoleSnapshot before = ConsoleSnapshot::Take(input_, output_);

        const int exitCode = RunOnNativeConsole([&] {
            InitConsole();
            SetOutputCodePage(437);
            SetTextMode(3);
            DimText();
            SetCursorShape(70, false);
            SetWindowTitle("the game");
            ending.end();
        });

        EXPECT_EQ(exitCode, ending.exitCode);
        const ConsoleSnapshot after = ConsoleSnapshot::Take(input_, output_);
        EXPECT_EQ(after.inputMode, before.inputMode);
        EXPECT_EQ(after.outputCodePage, 850u);
        EXPECT_EQ(after.screen.dwSize.X, 90);
        EXPECT_EQ(after.screen.dwSize.Y, 40);
        EXPECT_EQ(after.screen.wAttributes, 0x1F);
        EXPECT_EQ(after.cursor.dwSize, 30u);
        EXPECT_TRUE(after.cursor.bVisible);
        EXPECT_EQ(after.title, "before the game");
    }
}

TEST_F(Win32ConsoleTest, TheGameDoesNotStartWithoutAConsole) {
    const HANDLE nowhere = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nowhere, INVALID_HANDLE_VALUE);
    bool ran = false;
    int exitCode = 0;
    {
        const StandardHandles standard(input_, nowhere);
        exitCode = RunOnNativeConsole([&] { ran = true; });
    }
    CloseHandle(nowhere);
    EXPECT_EQ(exitCode, 2);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace nuv
