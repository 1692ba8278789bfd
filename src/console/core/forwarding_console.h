// A console layer between the game and a backend: every call of the platform
// interface goes on to the console beneath unless the layer overrides it, the
// early wake-up of SleepUntilInput included, so that a layer put between the
// hold layer and a backend keeps it. The recorder, the replay input and the
// hold layer are built on it, so that each names only what it changes; a layer
// that changes Sleep says in its own SleepUntilInput what an early wake-up
// means there.
#pragma once

#include "console/core/console_platform.h"

namespace nuv {

class ForwardingConsole : public ConsolePlatform {
public:
    explicit ForwardingConsole(ConsolePlatform& below) : below_(below) {}

    ConsoleSize BufferSize() override { return below_.BufferSize(); }
    void SetBufferSize(ConsoleSize size) override { below_.SetBufferSize(size); }
    void FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count) override {
        below_.FillCharacters(from, glyph, count);
    }
    void FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count) override {
        below_.FillAttributes(from, attribute, count);
    }
    std::vector<ConsoleCell> ReadCells(ConsoleCursor from, int count) override { return below_.ReadCells(from, count); }
    void SetCursorPosition(ConsoleCursor at) override { below_.SetCursorPosition(at); }
    ConsoleCursor CursorPosition() override { return below_.CursorPosition(); }
    void WriteText(std::string_view glyphs) override { below_.WriteText(glyphs); }
    std::uint16_t TextAttribute() override { return below_.TextAttribute(); }
    void SetTextAttribute(std::uint16_t attribute) override { below_.SetTextAttribute(attribute); }
    ConsoleCursorInfo CursorInfo() override { return below_.CursorInfo(); }
    void SetCursorInfo(ConsoleCursorInfo info) override { below_.SetCursorInfo(info); }
    void SetTitle(std::string_view title) override { below_.SetTitle(title); }
    void SetOutputCodePage(unsigned codePage) override { below_.SetOutputCodePage(codePage); }
    void Present() override { below_.Present(); }
    void SetInputMode(std::uint32_t mode) override { below_.SetInputMode(mode); }
    void FlushInput() override { below_.FlushInput(); }
    std::uint32_t PendingEventCount() override { return below_.PendingEventCount(); }
    ConsoleInputEvent ReadEvent() override { return below_.ReadEvent(); }
    bool ReportsKeyReleases() override { return below_.ReportsKeyReleases(); }
    bool LastInputByTouch() override { return below_.LastInputByTouch(); }
    void Sleep(int milliseconds) override { below_.Sleep(milliseconds); }
    int SleepUntilInput(int milliseconds) override { return below_.SleepUntilInput(milliseconds); }
    void Beep(int hertz, int milliseconds) override { below_.Beep(hertz, milliseconds); }
    std::uint32_t TickCount() override { return below_.TickCount(); }
    void ReportGameResult(const GameResult& result) override { below_.ReportGameResult(result); }
    void ReportGameStart(int gameNumber, int difficulty) override { below_.ReportGameStart(gameNumber, difficulty); }
    void ShowSidePanel(const std::vector<std::string>& lines) override { below_.ShowSidePanel(lines); }
    bool ShowStateLine(std::string_view text) override { return below_.ShowStateLine(text); }

protected:
    ConsolePlatform& Below() { return below_; }

private:
    ConsolePlatform& below_;
};

}  // namespace nuv
