#include "console/memory/memory_console.h"

namespace nuv {

MemoryConsole::MemoryConsole(std::uint32_t seed, std::int64_t maxMs, ConsoleSize size)
    : BufferedConsole(size),
      seed_(seed),
      input_(
          // By value, not through this: a console assigned from another keeps working.
          [maxMs](std::int64_t clock, bool) {
              if (clock > maxMs) throw MemoryConsoleStop{"timeout"};
          },
          [] { throw MemoryConsoleStop{"waiting"}; }) {}

void MemoryConsole::QueueEvent(std::int64_t time, const ConsoleInputEvent& event) { input_.Queue({time, 1}, event); }

void MemoryConsole::QueueKey(std::int64_t time, const ConsoleKeyEvent& key, std::int64_t pressLengthMs) {
    ScriptedKey line;
    line.timeMs = time;
    line.key = key;
    line.pressLengthMs = pressLengthMs;
    input_.Queue(line);
}

void MemoryConsole::SetBufferSize(ConsoleSize size) {
    if (!refuseResize_) screen_.Resize(size);
}

void MemoryConsole::FlushInput() { input_.Flush(); }

std::uint32_t MemoryConsole::PendingEventCount() { return input_.Count(); }

ConsoleInputEvent MemoryConsole::ReadEvent() { return input_.Read(); }

void MemoryConsole::Sleep(int milliseconds) { input_.Pass(milliseconds); }

int MemoryConsole::SleepUntilInput(int milliseconds) { return input_.PassUntilInput(milliseconds); }

void MemoryConsole::Beep(int hertz, int milliseconds) {
    tones_.push_back({hertz, milliseconds});
    input_.Pass(milliseconds);
}

std::uint32_t MemoryConsole::TickCount() { return seed_ + static_cast<std::uint32_t>(input_.Clock()); }

}  // namespace nuv
