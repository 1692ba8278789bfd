#include "console/script/timed_input_queue.h"

#include <algorithm>
#include <utility>

namespace nuv {

namespace {

// Merges the sorted runs [from, middle) and [middle, to) of `events` in place,
// the first through `buffer`; among equal moments the first run's come first.
// By hand rather than with the standard's merges and stable sort, which weigh
// several kilobytes in the web page's download.
template <typename Event>
void MergeRuns(std::vector<Event>& events, std::size_t from, std::size_t middle, std::size_t to,
               std::vector<Event>& buffer) {
    buffer.assign(events.begin() + static_cast<std::ptrdiff_t>(from),
                  events.begin() + static_cast<std::ptrdiff_t>(middle));
    std::size_t first = 0;
    std::size_t second = middle;
    std::size_t out = from;
    while (first < buffer.size()) {
        if (second < to && events[second].at < buffer[first].at) {
            events[out++] = events[second++];
        } else {
            events[out++] = buffer[first++];
        }
    }
}

}  // namespace

TimedInputQueue::TimedInputQueue(std::function<void(std::int64_t, bool)> onMoved, std::function<void()> onNothingLeft)
    : onMoved_(std::move(onMoved)), onNothingLeft_(std::move(onNothingLeft)) {}

void TimedInputQueue::Queue(ScriptTime at, const ConsoleInputEvent& event) { events_.push_back({at, event}); }

void TimedInputQueue::Settle() {
    if (settled_ == events_.size()) return;
    // The new events sorted by merging ever longer runs, then merged behind
    // the settled ones: every merge is stable, so among equal moments the
    // events stay in the order they were queued in.
    std::vector<TimedEvent> buffer;
    const std::size_t end = events_.size();
    for (std::size_t width = 1; width < end - settled_; width *= 2) {
        for (std::size_t low = settled_; low + width < end; low += 2 * width) {
            MergeRuns(events_, low, low + width, std::min(low + 2 * width, end), buffer);
        }
    }
    MergeRuns(events_, next_, settled_, end, buffer);
    settled_ = end;
    // A new event may have gone in among the available ones.
    available_ = next_;
}

LineEvents EventsOfLine(const ScriptedKey& line) {
    LineEvents out;
    if (line.part == ScriptedPart::Other) {
        out.events[out.count++] = {line.PressTime(), ConsoleInputEvent{ConsoleEventType::Other, {}}};
        return out;
    }
    ConsoleInputEvent event{ConsoleEventType::Key, line.key};
    if (line.part != ScriptedPart::Release) {
        event.key.bKeyDown = true;
        out.events[out.count++] = {line.PressTime(), event};
    }
    if (line.part != ScriptedPart::Press) {
        event.key.bKeyDown = false;
        out.events[out.count++] = {line.part == ScriptedPart::Release ? line.PressTime() : line.ReleaseTime(), event};
    }
    return out;
}

void TimedInputQueue::Queue(const ScriptedKey& line) {
    const LineEvents lineEvents = EventsOfLine(line);
    for (int i = 0; i < lineEvents.count; ++i) events_.push_back(lineEvents.events[i]);
}

bool TimedInputQueue::Available(const TimedEvent& event) const {
    return event.at.ms < clock_ || (event.at.ms == clock_ && event.at.query <= query_);
}

void TimedInputQueue::Advance() {
    available_ = std::max(available_, next_);
    while (available_ < events_.size() && Available(events_[available_])) ++available_;
}

bool TimedInputQueue::ArrivedAtThisQuery() {
    // The queued events are in order, so the ones stamped at this very moment
    // are the last of the available ones.
    Advance();
    return query_ > 1 && available_ > next_ && events_[available_ - 1].at == Now();
}

std::uint32_t TimedInputQueue::AvailableCount() {
    Advance();
    return static_cast<std::uint32_t>(available_ - next_);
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
    Advance();
    next_ = available_;
}

}  // namespace nuv
