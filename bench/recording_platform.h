// A console platform for the terminal-output benchmark. It sends every screen
// operation to the real terminal backend and to an in-memory mirror, takes its
// keys and its clock from that in-memory console (a key script on a virtual
// clock, so the game is the same to the tick on every run and never sleeps),
// and counts the write system calls and bytes that each layer operation makes
// the backend issue. After every layer operation (Present) it hands the
// mirror's screen to an observer, so other renderers can draw the same states.
#pragma once

#include <cstdint>
#include <functional>

#include "console/core/console_platform.h"
#include "console/memory/memory_console.h"

namespace nuv::bench {

// The write system calls this thread has made, and the bytes they carried.
struct WriteCount {
    std::uint64_t calls = 0;
    std::uint64_t bytes = 0;
};
WriteCount ThreadWrites();

struct LayerOutput {
    std::uint64_t layerOperations = 0;
    std::uint64_t operationsThatWrote = 0;
    std::uint64_t writeCalls = 0;
    std::uint64_t bytes = 0;
    std::uint64_t mostWritesInOneOperation = 0;
};

class RecordingPlatform final : public ConsolePlatform {
public:
    using Observer = std::function<void(const ScreenBuffer&)>;

    RecordingPlatform(MemoryConsole& mirror, Observer observer);
    // The backend that shows the screen; set before the first layer operation.
    void Attach(ConsolePlatform& output) { output_ = &output; }
    const LayerOutput& Output() const { return counted_; }

    ConsoleSize BufferSize() override { return output_->BufferSize(); }
    void SetBufferSize(ConsoleSize size) override;
    void FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count) override;
    void FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count) override;
    std::vector<ConsoleCell> ReadCells(ConsoleCursor from, int count) override {
        return output_->ReadCells(from, count);
    }
    void SetCursorPosition(ConsoleCursor at) override;
    ConsoleCursor CursorPosition() override { return output_->CursorPosition(); }
    void WriteText(std::string_view glyphs) override;
    std::uint16_t TextAttribute() override { return output_->TextAttribute(); }
    void SetTextAttribute(std::uint16_t attribute) override;
    ConsoleCursorInfo CursorInfo() override { return output_->CursorInfo(); }
    void SetCursorInfo(ConsoleCursorInfo info) override;
    void SetTitle(std::string_view title) override;
    void SetOutputCodePage(unsigned codePage) override;
    void Present() override;

    void SetInputMode(std::uint32_t mode) override;
    void FlushInput() override { mirror_.FlushInput(); }
    std::uint32_t PendingEventCount() override { return mirror_.PendingEventCount(); }
    ConsoleInputEvent ReadEvent() override { return mirror_.ReadEvent(); }
    void Sleep(int milliseconds) override { mirror_.Sleep(milliseconds); }
    void Beep(int hertz, int milliseconds) override { mirror_.Beep(hertz, milliseconds); }
    std::uint32_t TickCount() override { return mirror_.TickCount(); }

private:
    // Runs `operation` on the backend, counting its writes, then on the mirror.
    template <typename Operation>
    void Both(Operation operation);

    MemoryConsole& mirror_;
    Observer observer_;
    ConsolePlatform* output_ = nullptr;
    LayerOutput counted_;
    WriteCount pending_;  // writes since the last Present ended
};

}  // namespace nuv::bench
