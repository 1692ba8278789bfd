// The game on the Windows console of the process. Everything the game changes
// in the console (input mode, buffer and window size, text attribute, cursor
// shape, output code page, title) is saved first and put back on every way
// out: a normal end, EndProgram, an error escaping the game, and Ctrl+C,
// Ctrl+Break or a closed window, which the system reports on a thread of its own.
#include <atomic>
#include <cstdio>
#include <exception>

#include "console/core/console.h"
#include "console/core/native_console.h"
#include "console/core/signal_notice.h"
#include "console/win32/win32_console.h"
#include "console/win32/windows_api.h"

namespace nuv {

namespace {

constexpr int kNoConsoleExitCode = 2;
constexpr int kErrorExitCode = 1;

struct SavedConsole {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    DWORD inputMode = 0;
    UINT outputCodePage = 0;
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    CONSOLE_CURSOR_INFO cursor{};
    char title[1024] = {};
};

SavedConsole saved;
// Set while the console holds the game's settings; whoever clears it restores.
std::atomic<bool> restorePending{false};

void SaveConsole(HANDLE input, HANDLE output) {
    saved.input = input;
    saved.output = output;
    GetConsoleMode(input, &saved.inputMode);
    saved.outputCodePage = GetConsoleOutputCP();
    GetConsoleScreenBufferInfo(output, &saved.screen);
    GetConsoleCursorInfo(output, &saved.cursor);
    GetConsoleTitleA(saved.title, sizeof saved.title);
    restorePending = true;
}

void RestoreConsole() {
    if (!restorePending.exchange(false)) return;
    // The buffer can only grow back around the window and the window only within
    // the buffer, so the buffer is tried on both sides of the window.
    const BOOL bufferRestored = SetConsoleScreenBufferSize(saved.output, saved.screen.dwSize);
    SetConsoleWindowInfo(saved.output, TRUE, &saved.screen.srWindow);
    if (!bufferRestored) SetConsoleScreenBufferSize(saved.output, saved.screen.dwSize);
    SetConsoleTextAttribute(saved.output, saved.screen.wAttributes);
    SetConsoleCursorInfo(saved.output, &saved.cursor);
    SetConsoleOutputCP(saved.outputCodePage);
    SetConsoleTitleA(saved.title);
    // Keys left over from the game are not meant for whatever reads next.
    FlushConsoleInputBuffer(saved.input);
    SetConsoleMode(saved.input, saved.inputMode);
}

BOOL WINAPI OnConsoleControl(DWORD) {
    RestoreConsole();
    return FALSE;  // the system's own handler then ends the process as usual
}

bool IsConsole(HANDLE input, HANDLE output) {
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    return GetConsoleMode(input, &mode) != FALSE && GetConsoleScreenBufferInfo(output, &info) != FALSE;
}

}  // namespace

int RunOnNativeConsole(const std::function<void()>& program) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!IsConsole(input, output)) {
        std::fputs("nuv: standard input and output must be a console\n", stderr);
        return kNoConsoleExitCode;
    }
    Win32Console console(input, output, stdout);
    SaveConsole(input, output);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    UseConsolePlatform(console);

    int exitCode = 0;
    try {
        program();
    } catch (const ProgramExit& exit) {
        exitCode = exit.exitCode;
    } catch (const std::exception& error) {
        RestoreConsole();
        std::fprintf(stderr, "nuv: %s\n", error.what());
        exitCode = kErrorExitCode;
    } catch (...) {
        RestoreConsole();
        std::fputs("nuv: unexpected error\n", stderr);
        exitCode = kErrorExitCode;
    }
    RestoreConsole();
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    return exitCode;
}

// Not said on Windows yet: Ctrl+C and a closed window end the program on the
// system's own thread, which puts the console back and says nothing more.
void SetSignalExitNotice(std::string_view) {}

}  // namespace nuv
