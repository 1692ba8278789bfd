#include "console/recording/console_recorder.h"

#include <algorithm>

namespace nuv {

namespace {

bool SameKey(const ConsoleKeyEvent& a, const ConsoleKeyEvent& b) {
    return a.wVirtualKeyCode == b.wVirtualKeyCode && a.wVirtualScanCode == b.wVirtualScanCode &&
           a.uChar.AsciiChar == b.uChar.AsciiChar && a.dwControlKeyState == b.dwControlKeyState;
}

std::string Line(ScriptTime at, const ConsoleKeyEvent& key, const std::string& third = "") {
    std::string line = ScriptTimeText(at) + " " + ScriptKeyText(key);
    if (!third.empty()) line += " " + third;
    return line;
}

// The third field that puts a release at `release` behind its press at `press`.
std::string PressLengthText(ScriptTime press, ScriptTime release) {
    const std::int64_t pressLength = release.ms - press.ms;
    if (pressLength == 0 && release.query == press.query) return "";
    std::string text = std::to_string(pressLength);
    if (release.query > 1 || pressLength == 0) {
        text += ':';
        text += std::to_string(release.query);
    }
    return text;
}

}  // namespace

ConsoleRecorder::ConsoleRecorder(ConsolePlatform& below, RecordingLines& file, RecordingHead head)
    : ForwardingConsole(below), file_(file), head_(std::move(head)) {
    if (head_.seed) WriteHead();
}

void ConsoleRecorder::WriteHead() {
    headWritten_ = true;
    file_.WriteLine("# nuv recording " + std::to_string(kRecordingFormat));
    if (head_.seed) file_.WriteLine("# seed " + std::to_string(*head_.seed));
    if (head_.speed) file_.WriteLine("# speed " + std::to_string(*head_.speed));
    file_.WriteLine("# date " + head_.date);
    file_.WriteLine("# version " + head_.version);
    file_.WriteLine(Below().ReportsKeyReleases() ? "# terminal release events"
                                                 : "# terminal presses only (each release comes with its press)");
    for (const std::string& line : waitingForHead_) file_.WriteLine(line);
    waitingForHead_.clear();
}

void ConsoleRecorder::WriteEvent(const std::string& line, ScriptTime at) {
    if (!headWritten_) {
        waitingForHead_.push_back(line);
    } else {
        file_.WriteLine(line);
    }
    if (!file_.Failed()) {
        lastWritten_ = at;
        ++eventLines_;
    }
}

void ConsoleRecorder::Finish() {
    if (heldPress_) WriteEvent(Line(heldPress_->at, heldPress_->key, "down"), heldPress_->at);
    heldPress_.reset();
    if (!headWritten_) WriteHead();
}

ScriptTime ConsoleRecorder::NextQuery() { return ScriptTime{clock_, ++query_}; }

void ConsoleRecorder::Pass(int milliseconds) {
    if (milliseconds <= 0) return;
    clock_ += milliseconds;
    query_ = 0;
}

ScriptTime ConsoleRecorder::StampOfRead(ScriptTime query) {
    if (counted_.empty()) return query;
    const ScriptTime at = counted_.front();
    counted_.pop_front();
    return at;
}

void ConsoleRecorder::Note(const ConsoleInputEvent& event, ScriptTime at) {
    if (heldPress_) {
        const HeldPress press = *heldPress_;
        heldPress_.reset();
        if (event.type == ConsoleEventType::Key && !event.key.bKeyDown && SameKey(event.key, press.key)) {
            WriteEvent(Line(press.at, press.key, PressLengthText(press.at, at)), at);
            return;
        }
        WriteEvent(Line(press.at, press.key, "down"), press.at);
    }
    if (event.type != ConsoleEventType::Key) {
        WriteEvent(ScriptTimeText(at) + " Other", at);
    } else if (!event.key.bKeyDown) {
        WriteEvent(Line(at, event.key, "up"), at);
    } else if (!counted_.empty()) {
        // The next event is already there and the next read takes it at once:
        // if it is this key's release, one line holds both.
        heldPress_ = HeldPress{at, event.key};
    } else {
        WriteEvent(Line(at, event.key, "down"), at);
    }
}

void ConsoleRecorder::FlushInput() {
    // The start-up flush, before the game has asked for anything: what is
    // pending never reaches the game, and the replay, whose queue is empty
    // then, has nothing to drop either. Flushed beneath as it would be
    // without the recorder, so that a layer there sees a flush and not reads
    // (the hold layer takes a pending resume as the player coming back).
    if (clock_ == 0 && query_ == 0 && eventLines_ == 0 && counted_.empty() && !heldPress_) {
        NextQuery();
        Below().FlushInput();
        return;
    }
    const ScriptTime query = NextQuery();
    // Taken one by one so that the recording holds what the flush dropped.
    while (Below().PendingEventCount() > 0) {
        const ConsoleInputEvent event = Below().ReadEvent();
        Note(event, StampOfRead(query));
    }
    counted_.clear();
}

std::uint32_t ConsoleRecorder::PendingEventCount() {
    const ScriptTime query = NextQuery();
    const std::uint32_t count = Below().PendingEventCount();
    while (counted_.size() < count) counted_.push_back(query);
    // A console that lost counted events cannot say which: the newest go.
    while (counted_.size() > count) counted_.pop_back();
    return count;
}

ConsoleInputEvent ConsoleRecorder::ReadEvent() {
    const ScriptTime query = NextQuery();
    const ConsoleInputEvent event = Below().ReadEvent();
    Note(event, StampOfRead(query));
    return event;
}

void ConsoleRecorder::Sleep(int milliseconds) {
    Below().Sleep(milliseconds);
    Pass(milliseconds);
}

void ConsoleRecorder::Beep(int hertz, int milliseconds) {
    Below().Beep(hertz, milliseconds);
    Pass(milliseconds);
}

std::uint32_t ConsoleRecorder::TickCount() {
    const std::uint32_t ticks = Below().TickCount();
    if (!headWritten_) {
        // The replay's tick count is its seed plus its clock.
        head_.seed = ticks - static_cast<std::uint32_t>(clock_);
        WriteHead();
    }
    return ticks;
}

void ConsoleRecorder::ReportGameResult(const GameResult& result) {
    // A replay meets check lines in their order, wherever they stand among
    // the events, so a press held back for its release stays held.
    const std::string line = CheckLineText(result, clock_);
    if (!headWritten_) {
        waitingForHead_.push_back(line);
    } else {
        file_.WriteLine(line);
    }
    Below().ReportGameResult(result);
}

}  // namespace nuv
