// The recorder: a console layer that passes every call on unchanged and writes
// the input the game saw as a key script that replays to the same game.
//
// The stamping rule. Each event is stamped with the moment the game first
// learnt of it: the game's clock (the sum of every sleep and tone so far) and
// the number of the input query (count, read or flush) at that clock value,
// the queries at one value numbered from 1. An event is first learnt of at the
// count that first counted it, or at the read that returned it when no count
// had. The console beneath keeps its events in order and loses none that were
// counted, so the k-th event counted is the k-th read: the stamps of counted
// events wait in a queue until the reads name them. A flush is carried out as
// reads of everything pending, each event stamped and written, so that the
// replay's flush drops exactly those. A replay's waiting rule then makes each
// event available at the query with its stamp: before it the game found no
// such event, from it on the game finds it, and queries between two events at
// one clock value were empty polls that left the game as it was.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/core/forwarding_console.h"
#include "console/script/key_script.h"
#include "console/recording/recording_lines.h"

namespace nuv {

struct RecordingHead {
    // The seed when the game is given one; else the tick count it reads.
    std::optional<std::uint32_t> seed;
    std::optional<int> speed;
    std::string version;  // "nuv 1.1"
    std::string date;     // UTC, "2026-12-24 19:30:00 UTC"
};

class ConsoleRecorder final : public ForwardingConsole {
public:
    ConsoleRecorder(ConsolePlatform& below, RecordingLines& file, RecordingHead head);

    // Writes what is still held back; the recording is then whole.
    void Finish();
    // The last moment written, for saying where an incomplete recording ends.
    std::optional<ScriptTime> LastWritten() const { return lastWritten_; }

    void FlushInput() override;
    std::uint32_t PendingEventCount() override;
    ConsoleInputEvent ReadEvent() override;
    void Sleep(int milliseconds) override;
    // The whole sleep, as the replay's clock will count it: a wake-up on input
    // would be a moment of the game's clock that no replay reaches.
    int SleepUntilInput(int milliseconds) override {
        Sleep(milliseconds);
        return 0;
    }
    void Beep(int hertz, int milliseconds) override;
    std::uint32_t TickCount() override;
    // Writes a "# check" line with the results and the clock, then passes them on.
    void ReportGameResult(const GameResult& result) override;

private:
    struct HeldPress {
        ScriptTime at;
        ConsoleKeyEvent key;
    };

    ScriptTime NextQuery();
    void Pass(int milliseconds);
    // The stamp of the event a read has just taken, queried at `query`.
    ScriptTime StampOfRead(ScriptTime query);
    void Note(const ConsoleInputEvent& event, ScriptTime at);
    void WriteHead();
    void WriteEvent(const std::string& line, ScriptTime at);

    RecordingLines& file_;
    RecordingHead head_;
    bool headWritten_ = false;
    std::vector<std::string> waitingForHead_;
    std::int64_t clock_ = 0;
    std::int64_t query_ = 0;
    std::deque<ScriptTime> counted_;  // stamps of events counted and not yet read
    std::optional<HeldPress> heldPress_;
    std::optional<ScriptTime> lastWritten_;
    int eventLines_ = 0;
};

}  // namespace nuv
