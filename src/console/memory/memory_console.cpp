#include "console/memory/memory_console.h"

#include <algorithm>

namespace nuv {

MemoryConsole::MemoryConsole(std::uint32_t seed, std::int64_t maxMs, ConsoleSize size)
    : seed_(seed), maxMs_(maxMs), screen_(size) {}

void MemoryConsole::QueueEvent(std::int64_t time, const ConsoleInputEvent& event) {
    const auto at = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(), time,
                                     [](std::int64_t t, const TimedEvent& queued) { return t < queued.time; });
    events_.insert(at, TimedEvent{time, event});
}

void MemoryConsole::QueueKey(std::int64_t time, const ConsoleKeyEvent& key, std::int64_t holdMs) {
    ConsoleInputEvent press{ConsoleEventType::Key, key};
    press.key.bKeyDown = true;
    ConsoleInputEvent release{ConsoleEventType::Key, key};
    release.key.bKeyDown = false;
    QueueEvent(time, press);
    QueueEvent(time + holdMs, release);
}

void MemoryConsole::SetBufferSize(ConsoleSize size) {
    if (!refuseResize_) screen_.Resize(size);
}

void MemoryConsole::FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count) {
    screen_.FillCharacters(from, glyph, count);
}

void MemoryConsole::FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count) {
    screen_.FillAttributes(from, attribute, count);
}

std::uint32_t MemoryConsole::AvailableCount() const {
    std::uint32_t count = 0;
    for (std::size_t i = next_; i < events_.size() && events_[i].time <= clock_; ++i) ++count;
    return count;
}

void MemoryConsole::AdvanceTo(std::int64_t time) {
    clock_ = std::max(clock_, time);
    if (clock_ > maxMs_) throw MemoryConsoleStop{"timeout"};
}

void MemoryConsole::JumpToNextEvent() {
    if (next_ >= events_.size()) throw MemoryConsoleStop{"waiting"};
    AdvanceTo(events_[next_].time);
}

void MemoryConsole::FlushInput() {
    while (next_ < events_.size() && events_[next_].time <= clock_) ++next_;
}

std::uint32_t MemoryConsole::PendingEventCount() {
    std::uint32_t count = AvailableCount();
    if (count == 0 && lastCountFoundNone_ && lastCountClock_ == clock_) {
        JumpToNextEvent();
        count = AvailableCount();
    }
    lastCountFoundNone_ = count == 0;
    lastCountClock_ = clock_;
    return count;
}

ConsoleInputEvent MemoryConsole::ReadEvent() {
    if (AvailableCount() == 0) JumpToNextEvent();
    return events_[next_++].event;
}

void MemoryConsole::Sleep(int milliseconds) { AdvanceTo(clock_ + std::max(milliseconds, 0)); }

int MemoryConsole::SleepUntilInput(int milliseconds) {
    const std::int64_t deadline = clock_ + std::max(milliseconds, 0);
    if (next_ < events_.size() && events_[next_].time < deadline) {
        AdvanceTo(events_[next_].time);
        return static_cast<int>(deadline - clock_);
    }
    AdvanceTo(deadline);
    return 0;
}

void MemoryConsole::Beep(int hertz, int milliseconds) {
    tones_.push_back({hertz, milliseconds});
    AdvanceTo(clock_ + std::max(milliseconds, 0));
}

std::uint32_t MemoryConsole::TickCount() { return seed_ + static_cast<std::uint32_t>(clock_); }

}  // namespace nuv
