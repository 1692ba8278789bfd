#include "console/win32/win32_console.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <string>

#include "console/core/console.h"
#include "console/win32/key_event_completion.h"
#include "console/win32/windows_api.h"

namespace nuv {

namespace {

// How long a failed read rests before its caller retries, so that a reader of
// a console that has gone away does not spin.
constexpr DWORD kFailedReadRestMs = 4;

// The exit code of a failed write, the same as on POSIX systems (EX_IOERR).
constexpr int kExitWriteFailed = 74;

// Beep's own frequency range; other tones are kept as silence of their length.
constexpr int kLowestBeepHertz = 37;
constexpr int kHighestBeepHertz = 32767;

COORD ToCoord(ConsoleCursor at) { return COORD{static_cast<SHORT>(at.column), static_cast<SHORT>(at.row)}; }

CONSOLE_SCREEN_BUFFER_INFO ScreenInfo(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    return info;
}

int WindowColumns(const SMALL_RECT& window) { return window.Right - window.Left + 1; }
int WindowRows(const SMALL_RECT& window) { return window.Bottom - window.Top + 1; }

}  // namespace

Win32Console::Win32Console(Win32Handle input, Win32Handle output, std::FILE* text)
    : input_(input), output_(output), text_(text) {
    _setmode(_fileno(text_), _O_BINARY);
}

ConsoleSize Win32Console::BufferSize() {
    const CONSOLE_SCREEN_BUFFER_INFO info = ScreenInfo(output_);
    return {info.dwSize.X, info.dwSize.Y};
}

void Win32Console::SetBufferSize(ConsoleSize size) {
    // A console refuses a buffer smaller than its window, so the window first
    // shrinks to fit; if the buffer is refused all the same, the window goes back.
    const CONSOLE_SCREEN_BUFFER_INFO before = ScreenInfo(output_);
    const SMALL_RECT fitted{0, 0, static_cast<SHORT>(std::min(WindowColumns(before.srWindow), size.columns) - 1),
                            static_cast<SHORT>(std::min(WindowRows(before.srWindow), size.rows) - 1)};
    const bool shrunk = (WindowColumns(fitted) != WindowColumns(before.srWindow) ||
                         WindowRows(fitted) != WindowRows(before.srWindow)) &&
                        SetConsoleWindowInfo(output_, TRUE, &fitted);
    if (!SetConsoleScreenBufferSize(output_, ToCoord({size.columns, size.rows}))) {
        if (shrunk) SetConsoleWindowInfo(output_, TRUE, &before.srWindow);
        return;
    }
    // Show as much of the new buffer as the screen allows.
    const CONSOLE_SCREEN_BUFFER_INFO after = ScreenInfo(output_);
    const SMALL_RECT shown{0, 0, static_cast<SHORT>(std::min<int>(after.dwMaximumWindowSize.X, size.columns) - 1),
                           static_cast<SHORT>(std::min<int>(after.dwMaximumWindowSize.Y, size.rows) - 1)};
    SetConsoleWindowInfo(output_, TRUE, &shown);
}

void Win32Console::FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count) {
    if (count <= 0) return;
    DWORD written = 0;
    FillConsoleOutputCharacterA(output_, static_cast<CHAR>(glyph), static_cast<DWORD>(count), ToCoord(from), &written);
}

void Win32Console::FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count) {
    if (count <= 0) return;
    DWORD written = 0;
    FillConsoleOutputAttribute(output_, attribute, static_cast<DWORD>(count), ToCoord(from), &written);
}

std::vector<ConsoleCell> Win32Console::ReadCells(ConsoleCursor from, int count) {
    if (count <= 0) return {};
    std::string glyphs(static_cast<std::size_t>(count), ' ');
    std::vector<WORD> attributes(static_cast<std::size_t>(count), 0);
    DWORD glyphsRead = 0;
    DWORD attributesRead = 0;
    // Both stop at the end of the buffer; what they did not reach is not there.
    ReadConsoleOutputCharacterA(output_, glyphs.data(), static_cast<DWORD>(count), ToCoord(from), &glyphsRead);
    ReadConsoleOutputAttribute(output_, attributes.data(), static_cast<DWORD>(count), ToCoord(from), &attributesRead);
    std::vector<ConsoleCell> cells(std::min(glyphsRead, attributesRead));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i] = {static_cast<std::uint8_t>(glyphs[i]), attributes[i]};
    }
    return cells;
}

void Win32Console::SetCursorPosition(ConsoleCursor at) { SetConsoleCursorPosition(output_, ToCoord(at)); }

ConsoleCursor Win32Console::CursorPosition() {
    const CONSOLE_SCREEN_BUFFER_INFO info = ScreenInfo(output_);
    return {info.dwCursorPosition.X, info.dwCursorPosition.Y};
}

void Win32Console::WriteText(std::string_view glyphs) {
    if (glyphs.empty()) return;
    const bool written = std::fwrite(glyphs.data(), 1, glyphs.size(), text_) == glyphs.size();
    if (std::fflush(text_) != 0 || !written) {
        std::fputs("nuv: the console no longer takes output\n", stderr);
        EndProgram(kExitWriteFailed);
    }
}

std::uint16_t Win32Console::TextAttribute() { return ScreenInfo(output_).wAttributes; }

void Win32Console::SetTextAttribute(std::uint16_t attribute) { SetConsoleTextAttribute(output_, attribute); }

ConsoleCursorInfo Win32Console::CursorInfo() {
    CONSOLE_CURSOR_INFO info{25, TRUE};
    GetConsoleCursorInfo(output_, &info);
    return {static_cast<int>(info.dwSize), info.bVisible != FALSE};
}

void Win32Console::SetCursorInfo(ConsoleCursorInfo info) {
    const CONSOLE_CURSOR_INFO shape{static_cast<DWORD>(info.size), info.visible ? TRUE : FALSE};
    SetConsoleCursorInfo(output_, &shape);
}

void Win32Console::SetTitle(std::string_view title) { SetConsoleTitleA(std::string(title).c_str()); }

void Win32Console::SetOutputCodePage(unsigned codePage) { SetConsoleOutputCP(codePage); }

void Win32Console::SetInputMode(std::uint32_t mode) { SetConsoleMode(input_, mode); }

void Win32Console::FlushInput() { FlushConsoleInputBuffer(input_); }

std::uint32_t Win32Console::PendingEventCount() {
    // A zero wait first: a console fed by a terminal takes in what was typed
    // only when somebody waits on or reads its input.
    WaitForSingleObject(input_, 0);
    DWORD count = 0;
    GetNumberOfConsoleInputEvents(input_, &count);
    if (count == 0 && lastCountFoundNone_) count = WaitForInput();
    lastCountFoundNone_ = count == 0;
    return count;
}

std::uint32_t Win32Console::WaitForInput() {
    // The handle is signalled while the queue holds any event, so this returns
    // as soon as there is something to count, and sleeps until then.
    WaitForSingleObject(input_, INFINITE);
    DWORD count = 0;
    GetNumberOfConsoleInputEvents(input_, &count);
    return count;
}

ConsoleInputEvent Win32Console::ReadEvent() {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputA(input_, &record, 1, &read) || read != 1) {
        // A failed read gives no key; waiting a little keeps a retrying reader
        // from spinning on a console that has gone away.
        ::Sleep(kFailedReadRestMs);
        return ConsoleInputEvent{ConsoleEventType::Other, {}};
    }
    if (record.EventType != KEY_EVENT) return ConsoleInputEvent{ConsoleEventType::Other, {}};
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    ConsoleKeyEvent event;
    event.bKeyDown = key.bKeyDown != FALSE;
    event.wVirtualKeyCode = key.wVirtualKeyCode;
    event.wVirtualScanCode = key.wVirtualScanCode;
    event.uChar.AsciiChar = static_cast<std::uint8_t>(key.uChar.AsciiChar);
    event.dwControlKeyState = key.dwControlKeyState;
    return ConsoleInputEvent{ConsoleEventType::Key, CompleteKeyEvent(event)};
}

void Win32Console::Sleep(int milliseconds) {
    lastCountFoundNone_ = false;
    ::Sleep(static_cast<DWORD>(std::max(milliseconds, 0)));
}

void Win32Console::Beep(int hertz, int milliseconds) {
    lastCountFoundNone_ = false;
    if (milliseconds <= 0) return;
    const DWORD start = ::GetTickCount();
    if (hertz >= kLowestBeepHertz && hertz <= kHighestBeepHertz) {
        ::Beep(static_cast<DWORD>(hertz), static_cast<DWORD>(milliseconds));
    }
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed < static_cast<DWORD>(milliseconds)) ::Sleep(static_cast<DWORD>(milliseconds) - elapsed);
}

std::uint32_t Win32Console::TickCount() { return ::GetTickCount(); }

}  // namespace nuv
