// The console layer's operations, written once above the platform interface.
#include "console/core/console.h"

#include "console/core/key_translation.h"
#include "base/position.h"

namespace nuv {

namespace {

// State of the layer for the life of the program, one per thread, so that
// each thread plays on a platform of its own.
struct ConsoleLayerState {
    ConsolePlatform* platform = nullptr;
    std::uint16_t textAttribute = 7;
    std::uint8_t pendingKeyCode = 0;
    bool keyCodePending = false;
    bool tonesMuted = false;
};

constinit thread_local ConsoleLayerState layer;

ConsolePlatform& Platform() { return *layer.platform; }

std::string_view Clip(std::string_view text) { return text.substr(0, std::min(text.size(), kMaxTextLength)); }

}  // namespace

void UseConsolePlatform(ConsolePlatform& platform) {
    layer = ConsoleLayerState{};
    layer.platform = &platform;
}

ConsolePlatform& ActiveConsolePlatform() { return Platform(); }

void InitConsole() {
    // Input mode 7: processed input, line input and echo input, as the console
    // would have them; the backends read key events regardless.
    Platform().SetInputMode(7);
    Platform().FlushInput();
    layer.textAttribute = Platform().TextAttribute();
    layer.keyCodePending = false;
}

void ClearScreen() {
    ConsolePlatform& console = Platform();
    const ConsoleSize size = console.BufferSize();
    const int cells = size.columns * size.rows;
    console.FillAttributes({0, 0}, layer.textAttribute, cells);
    console.FillCharacters({0, 0}, ' ', cells);
    console.SetCursorPosition({0, 0});
    console.Present();
}

bool KeyAvailable() { return Platform().PendingEventCount() > 0; }

std::uint8_t ReadKeyCode() {
    if (layer.keyCodePending) {
        layer.keyCodePending = false;
        return layer.pendingKeyCode;
    }
    for (;;) {
        const ConsoleInputEvent event = Platform().ReadEvent();
        if (event.type != ConsoleEventType::Key) continue;
        const std::optional<TranslatedKey> key = TranslateKeyEvent(event.key);
        if (!key) continue;
        if (!key->extended) return key->code;
        layer.pendingKeyCode = key->code;
        layer.keyCodePending = true;
        return 0;
    }
}

int CursorColumn() { return Platform().CursorPosition().column + 1; }

int CursorRow() { return Platform().CursorPosition().row + 1; }

void DimText() {
    layer.textAttribute = static_cast<std::uint16_t>(layer.textAttribute & ~0x08u);
    Platform().SetTextAttribute(layer.textAttribute);
    Platform().Present();
}

void Pause(int milliseconds) { Platform().Sleep(milliseconds); }

void PlayTone(int hertz, int milliseconds) {
    if (layer.tonesMuted) {
        Platform().Sleep(milliseconds);
    } else {
        Platform().Beep(hertz, milliseconds);
    }
}

void SetTonesMuted(bool muted) { layer.tonesMuted = muted; }

void SetTextMode(std::uint16_t mode) {
    const int rows = (mode & 0x100) != 0 ? 50 : 25;
    Platform().SetBufferSize({80, rows});
    Platform().Present();
}

void SetCursorShape(int size, bool visible) {
    ConsoleCursorInfo info = Platform().CursorInfo();
    if (size >= 1 && size <= 100) info.size = size;
    info.visible = visible;
    Platform().SetCursorInfo(info);
    Platform().Present();
}

int GetCursorSize() { return Platform().CursorInfo().size; }

void SetWindowTitle(std::string_view title) {
    Platform().SetTitle(Clip(title));
    Platform().Present();
}

void SetOutputCodePage(unsigned codePage) { Platform().SetOutputCodePage(codePage); }

std::uint32_t GetTickCount() { return Platform().TickCount(); }

void ReportGameResult(const GameResult& result) { Platform().ReportGameResult(result); }
void ReportGameStart(int gameNumber, int difficulty) { Platform().ReportGameStart(gameNumber, difficulty); }

void WriteAt(int row, int column, std::string_view text, std::uint8_t colour) {
    ConsolePlatform& console = Platform();
    const std::string_view glyphs = Clip(text);
    const ConsoleCursor at{column - 1, row - 1};
    console.SetCursorPosition(at);
    console.WriteText(glyphs);
    console.FillAttributes(at, colour, static_cast<int>(glyphs.size()));
    console.Present();
}

void WriteAt(const Position& at, std::string_view text, std::uint8_t colour) {
    WriteAt(at.row, at.column, text, colour);
}

void WriteGlyphAt(const Position& at, std::uint8_t glyph, std::uint8_t colour) {
    const char text[1] = {static_cast<char>(glyph)};
    WriteAt(at.row, at.column, std::string_view(text, 1), colour);
}

std::uint8_t PollKey() {
    if (!KeyAvailable()) return 0;
    std::uint8_t key = ReadKeyCode();
    if (key == 0) key = ReadKeyCode();
    return key;
}

void WaitKey() {
    while (PollKey() != 0) {
    }
    while (!KeyAvailable()) {
    }
}

void EndProgram(int exitCode) { throw ProgramExit{exitCode}; }

}  // namespace nuv
