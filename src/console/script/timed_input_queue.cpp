#include "console/script/timed_input_queue.h"

#include <algorithm>
#include <utility>

namespace nuv {

TimedInputQueue::TimedInputQueue(std::function<void(std::int64_t, bool)> onMoved, std::function<void()> onNothingLeft)
    : onMoved_(std::move(onMoved)), onNothingLeft_(std::move(onNothingLeft)) {}

void TimedInputQueue::Queue(ScriptTime at, const ConsoleInputEvent& event) { events_.push_back({at, event}); }

void TimedInputQueue::Settle() {
    if (settled_ == events_.size()) return;
    const auto byMoment = [](const TimedEvent& a, const TimedEvent& b) { return a.at < b.at; };
    const auto first = events_.begin() + static_cast<std::ptrdiff_t>(next_);
    const auto middle = events_.begin() + static_cast<std::ptrdiff_t>(settled_);
    // Both steps are stable, and a merge takes from the first range first:
    // among equal moments the events stay in the order they were queued in.
    std::stable_sort(middle, events_.end(), byMoment);
    std::inplace_merge(first, middle, events_.end(), byMoment);
    settled_ = events_.size();
}

void TimedInputQueue::Queue(const ScriptedKey& line) {
    if (line.part == ScriptedPart::Other) {
        Queue(line.PressTime(), ConsoleInputEvent{ConsoleEventType::Other, {}});
        return;
    }
    ConsoleInputEvent event{ConsoleEventType::Key, line.key};
    if (line.part != ScriptedPart::Release) {
        event.key.bKeyDown = true;
        Queue(line.PressTime(), event);
    }
    if (line.part != ScriptedPart::Press) {
        event.key.bKeyDown = false;
        Queue(line.part == ScriptedPart::Release ? line.PressTime() : line.ReleaseTime(), event);
    }
}

bool TimedInputQueue::Available(const TimedEvent& event) const {
    return event.at.ms < clock_ || (event.at.ms == clock_ && event.at.query <= query_);
}

bool TimedInputQueue::ArrivedAtThisQuery() const {
    for (std::size_t i = next_; i < events_.size() && Available(events_[i]); ++i) {
        if (query_ > 1 && events_[i].at.ms == clock_ && events_[i].at.query == query_) return true;
    }
    return false;
}

std::uint32_t TimedInputQueue::AvailableCount() const {
    std::uint32_t count = 0;
    for (std::size_t i = next_; i < events_.size() && Available(events_[i]); ++i) ++count;
    return count;
}

void TimedInputQueue::MoveTo(std::int64_t ms, bool jumped) {
    if (ms <= clock_) return;
    clock_ = ms;
    query_ = 0;
    if (onMoved_) onMoved_(clock_, jumped);
}

void TimedInputQueue::JumpToNextEvent() {
    if (next_ >= events_.size()) onNothingLeft_();
    const ScriptTime at = events_[next_].at;
    const bool later = at.ms > clock_;
    MoveTo(at.ms, true);
    if (query_ < at.query) {
        query_ = at.query;
        if (!later && onMoved_) onMoved_(clock_, true);
    }
}

void TimedInputQueue::Pass(int milliseconds) { MoveTo(clock_ + std::max(milliseconds, 0), false); }

int TimedInputQueue::PassUntilInput(int milliseconds) {
    Settle();
    const std::int64_t deadline = clock_ + std::max(milliseconds, 0);
    if (next_ < events_.size() && events_[next_].at.ms < deadline) {
        MoveTo(events_[next_].at.ms, false);
        return static_cast<int>(deadline - clock_);
    }
    MoveTo(deadline, false);
    return 0;
}

std::uint32_t TimedInputQueue::Count() {
    Settle();
    ++query_;
    std::uint32_t count = AvailableCount();
    if (count == 0 && lastCountFoundNone_ && lastCountClock_ == clock_) {
        JumpToNextEvent();
        count = AvailableCount();
    } else if (count > 0 && ArrivedAtThisQuery() && onMoved_) {
        // A console that sleeps through a caller's wait hands the key over at the
        // very count that waited, with the clock standing still: the caller
        // waited for it all the same.
        onMoved_(clock_, true);
    }
    lastCountFoundNone_ = count == 0;
    lastCountClock_ = clock_;
    return count;
}

ConsoleInputEvent TimedInputQueue::Read() {
    Settle();
    ++query_;
    if (AvailableCount() == 0) JumpToNextEvent();
    return events_[next_++].event;
}

void TimedInputQueue::Flush() {
    Settle();
    ++query_;
    while (next_ < events_.size() && Available(events_[next_])) ++next_;
}

}  // namespace nuv
