// The Win32 console backend: every platform operation maps onto the Windows
// console function of the same purpose, on the handles given at construction.
// The text of a write goes through a C stream (standard output in the game) so
// that the console places it at the cursor and wraps it as it does for any
// program output.
#pragma once

#include <cstdint>
#include <cstdio>

#include "console/core/console_platform.h"

namespace nuv {

// A Windows HANDLE, kept without <windows.h> so that includers stay portable.
using Win32Handle = void*;

class Win32Console : public ConsolePlatform {
public:
    // `text` must be a stream onto the console behind `output`; it is switched
    // to binary mode so that every byte reaches the console unchanged.
    Win32Console(Win32Handle input, Win32Handle output, std::FILE* text);

    ConsoleSize BufferSize() override;
    void SetBufferSize(ConsoleSize size) override;
    void FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count) override;
    void FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count) override;
    std::vector<ConsoleCell> ReadCells(ConsoleCursor from, int count) override;
    void SetCursorPosition(ConsoleCursor at) override;
    ConsoleCursor CursorPosition() override;
    void WriteText(std::string_view glyphs) override;
    std::uint16_t TextAttribute() override;
    void SetTextAttribute(std::uint16_t attribute) override;
    ConsoleCursorInfo CursorInfo() override;
    void SetCursorInfo(ConsoleCursorInfo info) override;
    void SetTitle(std::string_view title) override;
    void SetOutputCodePage(unsigned codePage) override;

    void SetInputMode(std::uint32_t mode) override;
    void FlushInput() override;
    // Never spins: a second empty answer in a row, with no sleep or tone
    // between, waits on the input handle until input comes.
    std::uint32_t PendingEventCount() override;
    ConsoleInputEvent ReadEvent() override;

    void Sleep(int milliseconds) override;
    // Returns only when the tone's time is over, also where the system's beep
    // returns early or cannot sound at all.
    void Beep(int hertz, int milliseconds) override;
    std::uint32_t TickCount() override;

private:
    Win32Handle input_;
    Win32Handle output_;
    std::FILE* text_;
    // The input handle's wait behind a second empty count in a row.
    std::uint32_t WaitForInput();

    bool lastCountFoundNone_ = false;
};

}  // namespace nuv
