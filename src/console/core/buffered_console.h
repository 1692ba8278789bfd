// What every backend that keeps its own screen buffer shares (the terminal,
// the in-memory console, the page): the screen calls of the platform
// interface, carried out on a ScreenBuffer, and the code page and input mode
// that such a backend only remembers. A backend built on it writes only how it
// shows the buffer, how it resizes it, its input and its time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/core/console_platform.h"
#include "console/core/screen_buffer.h"

namespace nuv {

class BufferedConsole : public ConsolePlatform {
public:
    const ScreenBuffer& Screen() const { return screen_; }
    unsigned CodePage() const { return codePage_; }
    std::uint32_t InputMode() const { return inputMode_; }

    // ConsolePlatform: the screen buffer
    ConsoleSize BufferSize() override { return screen_.Size(); }
    void FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count) override {
        screen_.FillCharacters(from, glyph, count);
    }
    void FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count) override {
        screen_.FillAttributes(from, attribute, count);
    }
    std::vector<ConsoleCell> ReadCells(ConsoleCursor from, int count) override {
        return screen_.ReadCells(from, count);
    }
    void SetCursorPosition(ConsoleCursor at) override { screen_.SetCursor(at); }
    ConsoleCursor CursorPosition() override { return screen_.Cursor(); }
    void WriteText(std::string_view glyphs) override { screen_.WriteText(glyphs); }
    std::uint16_t TextAttribute() override { return screen_.TextAttribute(); }
    void SetTextAttribute(std::uint16_t attribute) override { screen_.SetTextAttribute(attribute); }
    ConsoleCursorInfo CursorInfo() override { return screen_.CursorInfo(); }
    void SetCursorInfo(ConsoleCursorInfo info) override { screen_.SetCursorInfo(info); }
    void SetTitle(std::string_view title) override { screen_.SetTitle(title); }
    void SetOutputCodePage(unsigned codePage) override { codePage_ = codePage; }
    void SetInputMode(std::uint32_t mode) override { inputMode_ = mode; }

protected:
    explicit BufferedConsole(ConsoleSize size = {80, 25}) : screen_(size) {}

    // The backend's own: it shows the buffer, resizes it and starts it afresh.
    ScreenBuffer screen_;

private:
    unsigned codePage_ = 0;
    std::uint32_t inputMode_ = 0;
};

}  // namespace nuv
