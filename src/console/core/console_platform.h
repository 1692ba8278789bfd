// The narrow interface beneath the console layer. Its operations are shaped like
// the Windows console functions the layer was designed against, so that every
// backend (Win32, a VT terminal, the in-memory console) implements the same small
// set and the key translation and game-side operations are written only once.
//
// Coordinates here are 0-based (column, row), as the console itself counts them.
#pragma once

#include <cstdint>
#include <string>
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

// A game's results at a moment worth keeping, as plain numbers: the console
// layer and what lies beneath it stay free of the game's own types.
struct GameResult {
    enum class Moment : std::uint8_t { LevelComplete, FinalScore };
    Moment moment = Moment::FinalScore;
    int game = 0;        // the game's number in the session, from 1
    int difficulty = 0;  // the prompt's answer, 1 (slow) to 5 (fast)
    int score = 0;
    int level = 0;    // from 1: the level just completed, or the one the game ended on
    int covered = 0;  // claimed cells, as the status line counts them

    friend bool operator==(const GameResult&, const GameResult&) = default;
};

struct ConsoleCursorInfo {
    int size = 25;  // percentage of the cell, 1..100
    bool visible = true;
};

class ConsolePlatform {
public:
    virtual ~ConsolePlatform() = default;

    // --- screen buffer ---
    // Every backend keeps (or is) a buffer of cells, each a code page 437 glyph
    // and an attribute byte pair (foreground low four bits, background high four).
    // A backend that emulates its buffer starts it as 80 x 25 blanks in
    // attribute 7, the cursor at (0,0), visible, size 25, and an empty title;
    // a real console starts as the user left it.

    // The buffer's size in cells. ClearScreen fills exactly this many cells, so
    // it must be the whole buffer, not only the part a window shows.
    virtual ConsoleSize BufferSize() = 0;
    // Asks for a buffer of this size; a backend that cannot give it changes
    // nothing. What fits of the old content stays. The layer asks once, at
    // start-up, and draws only within 80 x 25.
    virtual void SetBufferSize(ConsoleSize size) = 0;
    // Fill `count` cells from (column,row) on, in reading order, clipped at the
    // buffer end; the other half of each cell (attribute, glyph) and the cursor
    // stay as they are. A count of 0 or less changes nothing.
    virtual void FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count) = 0;
    virtual void FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count) = 0;
    // The `count` cells from (column,row) on, in reading order, clipped at the
    // buffer end, as the fills and writes left them; changes nothing.
    virtual std::vector<ConsoleCell> ReadCells(ConsoleCursor from, int count) = 0;
    // Moves the cursor to a cell; the layer asks only for cells inside the
    // buffer. CursorPosition gives back exactly what was set or where the last
    // WriteText left it: the intro and status line continue from there.
    virtual void SetCursorPosition(ConsoleCursor at) = 0;
    virtual ConsoleCursor CursorPosition() = 0;
    // Writes code page 437 bytes at the cursor in the current text attribute,
    // wrapping at the right edge, and leaves the cursor after the last byte.
    // Every byte is a glyph, control codes included: nothing is interpreted.
    // A backend whose output has gone away ends the program with a non-zero code.
    virtual void WriteText(std::string_view glyphs) = 0;
    // The attribute the console gives to newly written text. At start it is the
    // attribute the screen had, which InitConsole takes as the layer's own.
    virtual std::uint16_t TextAttribute() = 0;
    virtual void SetTextAttribute(std::uint16_t attribute) = 0;
    // The cursor's shape as last set: the layer reads it back to change one
    // half of it, so a backend that cannot show a shape still keeps it.
    virtual ConsoleCursorInfo CursorInfo() = 0;
    virtual void SetCursorInfo(ConsoleCursorInfo info) = 0;
    // The window's title as code page 437 text of at most 255 bytes; shown
    // wherever the platform shows a title, and never drawn into the buffer.
    virtual void SetTitle(std::string_view title) = 0;
    // The layer asks for 437 once at start-up; backends that always draw code
    // page 437 only remember it.
    virtual void SetOutputCodePage(unsigned codePage) = 0;
    // Called by the layer at the end of each of its operations: a backend that
    // shows the buffer elsewhere sends what changed now, in one piece. Nothing
    // of the buffer need be visible before it; after it, all of it must be.
    virtual void Present() {}

    // --- input queue ---
    // The queue holds key events, presses and releases alike, in the order the
    // keys were typed, and may hold other events (focus, resize) that carry no
    // key. The layer counts a key at its release, so a backend delivers every
    // release it can, and a press only where its release will follow.

    // Input mode 7 (processed, line and echo input) is asked for once; backends
    // read key events whatever the mode and need only remember it.
    virtual void SetInputMode(std::uint32_t mode) = 0;
    // Drops every event queued so far: keys typed before start-up never count.
    virtual void FlushInput() = 0;
    // Number of queued input events of any kind; consumes nothing. Answers at
    // once after a Sleep or Beep: the tick loop polls once per tick and must
    // not be slowed. The prompts and WaitKey call it in a loop with nothing in
    // between until it is above 0, so a second empty answer in a row may wait
    // for input, and must not burn the processor while it does.
    virtual std::uint32_t PendingEventCount() = 0;
    // Takes the oldest input event, waiting while the queue is empty. A key
    // held down is a press without its release yet: the layer then waits here,
    // and the game stands still until the key is let go.
    virtual ConsoleInputEvent ReadEvent() = 0;
    // Whether a key's release comes as an event of its own when the key is let
    // go; false where only presses are reported and each gets its release at once.
    virtual bool ReportsKeyReleases() { return true; }
    // Whether the player's last input came by touch (a button or a tap on the
    // screen) rather than by a keyboard, so that a text can name what the
    // player uses; false where there is no touch, and before any input.
    virtual bool LastInputByTouch() { return false; }

    // --- time and sound ---
    // Blocks for this many milliseconds (none for 0 or less). This is the
    // game's only clock: a tick is one Sleep, so a backend that cannot show the
    // game (window too small, page hidden) holds here until it can.
    virtual void Sleep(int milliseconds) = 0;
    // Sleeps like Sleep, but may return as soon as an input event is queued:
    // then the milliseconds of the sleep still left, otherwise 0. A backend
    // that cannot wait on its input sleeps the whole time and returns 0.
    virtual int SleepUntilInput(int milliseconds) {
        Sleep(milliseconds);
        return 0;
    }
    // Sounds a tone and returns when it has ended: it takes its full length
    // even where no sound can be made, so that the game's timing stays the same.
    virtual void Beep(int hertz, int milliseconds) = 0;
    // Milliseconds since some fixed moment, wrapping at 2^32. Read once, at
    // start-up, to seed the game's random numbers.
    virtual std::uint32_t TickCount() = 0;

    // --- results ---
    // Called once when a level is complete and once at each game's final
    // score, after the score is set and before the screen says so. Nothing of
    // the console changes; a layer that keeps results (the recorder, the score
    // table) takes it, and a backend ignores it.
    virtual void ReportGameResult(const GameResult& result) { (void)result; }
    // Called once as each game starts, after its difficulty is chosen and
    // before its field is drawn: the game's number in the session (from 1)
    // and the difficulty, 1 (slow) to 5 (fast). Nothing of the console
    // changes; a layer that shows results for the difficulty takes it.
    virtual void ReportGameStart(int gameNumber, int difficulty) {
        (void)gameNumber;
        (void)difficulty;
    }

    // --- beside the buffer ---
    // Lines of text (UTF-8 without control bytes; a backend shows a control
    // byte as "?") for the space beside the buffer, where a window larger
    // than the buffer leaves room: they replace the lines shown so far, and
    // none clears them. From the next Present on they are shown as far as
    // they fit, each cut at the panel's width; the buffer's own cells, what
    // ReadCells gives and the screen of a window with no room beside the
    // buffer stay exactly as they were. A backend without such room ignores them.
    virtual void ShowSidePanel(const std::vector<std::string>& lines) { (void)lines; }
    // One line of the program's own state (UTF-8 without control bytes) for
    // the window outside the buffer: below it where the window has a row to
    // spare, else beside it where it has the panel's room. It replaces the
    // line shown so far (an empty one clears it) and is shown from the next
    // Present; the buffer's cells stay as they were. True when the window
    // shows it now; false when there is no room outside the buffer (or no
    // window at all), so that the caller says it another way.
    virtual bool ShowStateLine(std::string_view text) {
        (void)text;
        return false;
    }
};

}  // namespace nuv
