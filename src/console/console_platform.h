// The narrow interface beneath the console layer. Its operations are shaped like
// the Windows console functions the layer was designed against, so that every
// backend (Win32, a VT terminal, the in-memory console) implements the same small
// set and the key translation and game-side operations are written only once.
//
// Coordinates here are 0-based (column, row), as the console itself counts them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace nuv {

// Bits of dwControlKeyState.
inline constexpr std::uint32_t RIGHT_ALT_PRESSED = 0x0001;
inline constexpr std::uint32_t LEFT_ALT_PRESSED = 0x0002;
inline constexpr std::uint32_t RIGHT_CTRL_PRESSED = 0x0004;
inline constexpr std::uint32_t LEFT_CTRL_PRESSED = 0x0008;
inline constexpr std::uint32_t SHIFT_PRESSED = 0x0010;
inline constexpr std::uint32_t ENHANCED_KEY = 0x0100;

// One keyboard event as a PC keyboard reports it, with the console's own field names.
struct ConsoleKeyEvent {
    bool bKeyDown = false;
    std::uint16_t wVirtualKeyCode = 0;
    std::uint16_t wVirtualScanCode = 0;
    struct {
        std::uint8_t AsciiChar = 0;
    } uChar;
    std::uint32_t dwControlKeyState = 0;
};

enum class ConsoleEventType : std::uint8_t {
    Key,
    Other,
    // The player was away and is back: the program was continued after a stop,
    // or the window is large enough again after the size notice. No key.
    Resumed,
};

// An entry of the console input queue. Events other than keys (focus, resize,
// a resume) count as pending input but carry no key.
struct ConsoleInputEvent {
    ConsoleEventType type = ConsoleEventType::Key;
    ConsoleKeyEvent key;
};

struct ConsoleSize {
    int columns = 0;
    int rows = 0;
};

struct ConsoleCursor {
    int column = 0;
    int row = 0;
};

// One cell of the screen buffer: a code page 437 glyph and its attribute.
struct ConsoleCell {
    std::uint8_t glyph = ' ';
    std::uint16_t attribute = 7;

    friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

struct ConsoleCursorInfo {
    int size = 25;  // percentage of the cell, 1..100
    bool visible = true;
};

class ConsolePlatform {
public:
    virtual ~ConsolePlatform() = default;

    // --- screen buffer ---
    virtual ConsoleSize BufferSize() = 0;
    // Asks for a buffer of this size; a backend that cannot give it changes nothing.
    virtual void SetBufferSize(ConsoleSize size) = 0;
    // Fill `count` cells from (column,row) on, in reading order, clipped at the buffer end.
    virtual void FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count) = 0;
    virtual void FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count) = 0;
    // The `count` cells from (column,row) on, in reading order, clipped at the
    // buffer end, as the fills and writes left them; changes nothing.
    virtual std::vector<ConsoleCell> ReadCells(ConsoleCursor from, int count) = 0;
    virtual void SetCursorPosition(ConsoleCursor at) = 0;
    virtual ConsoleCursor CursorPosition() = 0;
    // Writes code page 437 bytes at the cursor in the current text attribute,
    // wrapping at the right edge, and leaves the cursor after the last byte.
    // A backend whose output has gone away ends the program with a non-zero code.
    virtual void WriteText(std::string_view glyphs) = 0;
    // The attribute the console gives to newly written text.
    virtual std::uint16_t TextAttribute() = 0;
    virtual void SetTextAttribute(std::uint16_t attribute) = 0;
    virtual ConsoleCursorInfo CursorInfo() = 0;
    virtual void SetCursorInfo(ConsoleCursorInfo info) = 0;
    virtual void SetTitle(std::string_view title) = 0;
    virtual void SetOutputCodePage(unsigned codePage) = 0;
    // Called by the layer at the end of each of its operations: a backend that
    // shows the buffer elsewhere sends what changed now, in one piece.
    virtual void Present() {}

    // --- input queue ---
    virtual void SetInputMode(std::uint32_t mode) = 0;
    virtual void FlushInput() = 0;
    // Number of queued input events of any kind; consumes nothing.
    virtual std::uint32_t PendingEventCount() = 0;
    // Takes the oldest input event, waiting while the queue is empty.
    virtual ConsoleInputEvent ReadEvent() = 0;
    // Whether a key's release comes as an event of its own when the key is let
    // go; false where only presses are reported and each gets its release at once.
    virtual bool ReportsKeyReleases() { return true; }

    // --- time and sound ---
    virtual void Sleep(int milliseconds) = 0;
    // Sleeps like Sleep, but may return as soon as an input event is queued:
    // then the milliseconds of the sleep still left, otherwise 0. A backend
    // that cannot wait on its input sleeps the whole time and returns 0.
    virtual int SleepUntilInput(int milliseconds) {
        Sleep(milliseconds);
        return 0;
    }
    // Sounds a tone and returns when it has ended.
    virtual void Beep(int hertz, int milliseconds) = 0;
    virtual std::uint32_t TickCount() = 0;
};

}  // namespace nuv
