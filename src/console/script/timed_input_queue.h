// The scripted input of a virtual clock: events that become available at a
// moment of the clock, and the waiting rule that moves the clock on when the
// game waits for input that only a later moment brings. The in-memory console
// and the replay of a recording share it, so that a recording plays the same
// in both.
//
// Time passes only through sleeps, tones and the waiting rule. Input queries
// (counts, reads, flushes) made while the clock reads one value are numbered
// from 1; an event stamped (ms, query) is available from that query at ms on.
// Waiting rule: when a read finds no available event, or a count finds none and
// the previous count found none at the same clock value, the clock jumps to the
// earliest queued event and the query in progress takes that event's number.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "console/core/console_platform.h"
#include "console/script/key_script.h"

namespace nuv {

// An event of the input with the moment from which on it is available.
struct TimedEvent {
    ScriptTime at;
    ConsoleInputEvent event;
};

// A script line's events in the order the queue takes them: its press and
// release, or its one event.
struct LineEvents {
    TimedEvent events[2];
    int count = 0;
};
LineEvents EventsOfLine(const ScriptedKey& line);

class TimedInputQueue {
public:
    // `onMoved` runs after every change of the clock, with the new value and
    // whether the waiting rule made it, and also, with the clock unchanged and
    // `jumped` true, when a count finds an event stamped at that very query
    // after earlier ones at the same clock value: the caller waited for it (it
    // may end the run by throwing);
    // `onNothingLeft` runs when the game waits and no event is queued, and must
    // not return.
    TimedInputQueue(std::function<void(std::int64_t clock, bool jumped)> onMoved, std::function<void()> onNothingLeft);

    // Queues an event; events of equal moments keep the order of queueing.
    // Queueing costs no search: the events queued since the game last asked
    // for input are put in order once, when it next asks, so that a script of
    // any length in any order of lines costs n log n.
    void Queue(ScriptTime at, const ConsoleInputEvent& event);
    // A script line's events: its press and release, or its one event.
    void Queue(const ScriptedKey& line);

    std::int64_t Clock() const { return clock_; }
    // The clock and the queries made at it so far: every event stamped at or
    // before this moment has been available.
    ScriptTime Now() const { return {clock_, query_}; }
    std::size_t Left() const { return events_.size() - next_; }

    // A sleep or a tone of `milliseconds`.
    void Pass(int milliseconds);
    // The same, but stopping at the moment of the earliest queued event within
    // it: the milliseconds left then, or 0 when the whole time passed.
    int PassUntilInput(int milliseconds);
    std::uint32_t Count();
    ConsoleInputEvent Read();
    void Flush();

private:
    bool Available(const TimedEvent& event) const;
    // Moves `available_` on to the moment now. The moment only ever moves
    // on, so each event is passed once: a query costs no walk over all the
    // events waiting, however many there are.
    void Advance();
    std::uint32_t AvailableCount();
    // Whether an available event first became available at the query in progress.
    bool ArrivedAtThisQuery();
    void MoveTo(std::int64_t ms, bool jumped);
    // Sorts the events queued since the last call and merges them behind the
    // queued ones of equal moments.
    void Settle();
    void JumpToNextEvent();

    std::function<void(std::int64_t, bool)> onMoved_;
    std::function<void()> onNothingLeft_;
    std::int64_t clock_ = 0;
    std::int64_t query_ = 0;          // queries so far at this clock value
    std::vector<TimedEvent> events_;  // [next_, end) still queued, [next_, settled_) sorted by moment
    std::size_t next_ = 0;
    std::size_t settled_ = 0;
    std::size_t available_ = 0;  // [next_, available_) available at the moment now, once Advance ran
    bool lastCountFoundNone_ = false;
    std::int64_t lastCountClock_ = -1;
};

}  // namespace nuv
