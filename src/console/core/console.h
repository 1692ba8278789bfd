// The console layer: every screen, keyboard, tone and delay operation the game
// uses. Rows and columns are 1-based here; the platform beneath counts from 0.
// The layer works on the backend installed with UseConsolePlatform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/core/console_platform.h"

namespace nuv {

struct Position;

// Longest text the game ever writes in one piece; longer texts keep their start.
inline constexpr std::size_t kMaxTextLength = 255;

// Installs the backend that every following layer operation uses. The layer
// keeps no reference ownership; the backend must outlive its use.
void UseConsolePlatform(ConsolePlatform& platform);
ConsolePlatform& ActiveConsolePlatform();

// Takes the handles, sets input mode 7, drops keys typed before start-up, reads
// the text attribute and clears the pending extended key.
void InitConsole();
// Blanks the whole buffer in the current text attribute; cursor to row 1, column 1.
void ClearScreen();
// True when the input queue holds any event at all; consumes nothing.
bool KeyAvailable();
// Waits for the next key release and returns its code; an extended key gives 0
// and then its code on the next call.
std::uint8_t ReadKeyCode();
int CursorColumn();
int CursorRow();
// Clears the foreground intensity bit of the text attribute.
void DimText();
void Pause(int milliseconds);
// Sounds a tone for its whole length; muted, waits as long in silence, so that
// the game's timing is the same with and without sound.
void PlayTone(int hertz, int milliseconds);
// Mutes or unmutes every following tone; a newly installed backend starts unmuted.
void SetTonesMuted(bool muted);
// Mode 3 asks for 80x25, a mode with bit 8 set for 80x50.
void SetTextMode(std::uint16_t mode);
// Size is taken only when it lies in 1..100; visibility always.
void SetCursorShape(int size, bool visible);
int GetCursorSize();
void SetWindowTitle(std::string_view title);
void SetOutputCodePage(unsigned codePage);
std::uint32_t GetTickCount();
// Hands a game's results to the layers that keep them; the screen stays as it is.
void ReportGameResult(const GameResult& result);
// Says that a game starts, at which difficulty (1..5), to the same layers.
void ReportGameStart(int gameNumber, int difficulty);

// Game-side operations.
void WriteAt(int row, int column, std::string_view text, std::uint8_t colour);
void WriteAt(const Position& at, std::string_view text, std::uint8_t colour);
// One glyph drawn as a text of length 1.
void WriteGlyphAt(const Position& at, std::uint8_t glyph, std::uint8_t colour);
// A key code, or 0 when no input is queued; never waits on an empty queue.
std::uint8_t PollKey();
// Drops pending keys, then waits until input arrives and leaves it queued.
void WaitKey();

// Ends the program with the exit code. The layer unwinds to the program's
// entry point, which restores the console and returns the code.
[[noreturn]] void EndProgram(int exitCode);

struct ProgramExit {
    int exitCode = 0;
};

}  // namespace nuv
