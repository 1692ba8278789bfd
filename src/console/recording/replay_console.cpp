#include "console/recording/replay_console.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/key_codes.h"
#include "console/core/console.h"

namespace nuv {

namespace {

// Real sleeps are cut into slices this long so that the viewer's keys act at once.
constexpr int kSliceMs = 20;

}  // namespace

ReplayConsole::ReplayConsole(ConsolePlatform& below, const KeyScript& recording)
    : ForwardingConsole(below), recording_(recording), input_(MadeInput()), seed_(recording.seed.value_or(0)) {}

TimedInputQueue ReplayConsole::MadeInput() {
    TimedInputQueue input([this](std::int64_t, bool jumped) { Moved(jumped); },
                          [this] {
                              AwaitKeyAtEnd();
                              EndProgram(0);
                          });
    for (const ScriptedKey& line : recording_.keys) input.Queue(line);
    return input;
}

void ReplayConsole::Moved(bool jumped) {
    if (seeking_) {
        seeking_->Moved(jumped);
    } else if (jumped) {
        Wait(kReplayWaitShownMs);
    }
}

void ReplayConsole::ShowStateWith(StateShown show) {
    showState_ = std::move(show);
    ShowState();
}

void ReplayConsole::ShowState() const {
    if (showState_) showState_(paceStep_, paused_, awaitedEnd_);
}

double ReplayConsole::Scaled(int milliseconds) const {
    return std::ldexp(static_cast<double>(std::max(milliseconds, 0)), -paceStep_);
}

void ReplayConsole::SetTitle(std::string_view title) {
    gameTitle_ = std::string(title);
    if (!seekTo_) ShowTitle(paused_ ? ReplayStage::Paused : ReplayStage::Playing);
}

void ReplayConsole::ShowTitle(ReplayStage stage) {
    Below().SetTitle(seeking_ ? seeking_->Title(stage) : ReplayTitle(gameTitle_, paceStep_, stage));
}

void ReplayConsole::Present() {
    if (!seekTo_) Below().Present();
}

void ReplayConsole::FlushInput() {
    if (!seekTo_) Below().FlushInput();
    input_.Flush();
}

void ReplayConsole::Sleep(int milliseconds) {
    input_.Pass(milliseconds);
    if (!seekTo_) Wait(milliseconds);
}

void ReplayConsole::Beep(int hertz, int milliseconds) {
    input_.Pass(milliseconds);
    if (seekTo_) return;
    // A paused replay holds before the tone, not after it: the screen a seek
    // ended on stays the one at its target.
    if (paused_) Wait(0);
    const int real = static_cast<int>(std::lround(Scaled(milliseconds)));
    if (real > 0) {
        Below().Beep(hertz, real);
        TakeViewerKeys();
    }
}

std::uint32_t ReplayConsole::TickCount() { return seed_ + static_cast<std::uint32_t>(input_.Clock()); }

void ReplayConsole::Wait(int milliseconds) {
    // Owed in the game's time, so that a change of pace applies to the rest.
    owedGameMs_ += std::max(milliseconds, 0);
    while (!seekTo_) {
        int slice = kSliceMs;
        if (!paused_) {
            const double real = std::ldexp(owedGameMs_, -paceStep_);
            if (real < 1) return;
            slice = std::min(kSliceMs, static_cast<int>(real));
            owedGameMs_ -= std::ldexp(static_cast<double>(slice), paceStep_);
        }
        Below().Sleep(slice);
        // Only after a sleep: a console may wait a little on a second empty
        // check in a row.
        TakeViewerKeys();
    }
    // A seek asked for: the time still owed belongs to the way it skips.
    owedGameMs_ = 0;
}

void ReplayConsole::TakeViewerKeys() {
    while (Below().PendingEventCount() > 0) {
        const ConsoleInputEvent event = Below().ReadEvent();
        if (event.type == ConsoleEventType::Key && event.key.bKeyDown) Steer(event.key);
    }
}

void ReplayConsole::Steer(const ConsoleKeyEvent& key) {
    if (seeking_ && seeking_->Steered(key)) return;
    const int step = paceStep_;
    const bool paused = paused_;
    switch (key.uChar.AsciiChar) {
        case ' ':
            paused_ = !paused_;
            break;
        case '+':
            paceStep_ = std::min(paceStep_ + 1, kFastestPaceStep);
            break;
        case '-':
            paceStep_ = std::max(paceStep_ - 1, kSlowestPaceStep);
            break;
        case kKeyEscape:
        case 'q':
        case 'Q':
            EndByViewer();
        default:
            return;
    }
    if (step == paceStep_ && paused == paused_) return;
    ShowTitle(paused_ ? ReplayStage::Paused : ReplayStage::Playing);
    ShowState();
    Below().Present();
}

void ReplayConsole::EndByViewer() {
    endedByViewer_ = true;
    EndProgram(0);
}

void ReplayConsole::AwaitKeyAtEnd() {
    if (endedByViewer_ || awaitedEnd_) return;
    // A seek still on its way has reached the end: its screen is this one.
    if (seekTo_) seeking_->EndSeek();
    awaitedEnd_ = true;
    ShowTitle(ReplayStage::AtItsEnd);
    ShowState();
    Below().Present();
    // Keys that steered the replay before its end do not end it.
    Below().FlushInput();
    for (;;) {
        const ConsoleInputEvent event = Below().ReadEvent();
        if (event.type != ConsoleEventType::Key || !event.key.bKeyDown) continue;
        // A seek back plays the game again; a seek that goes nowhere (End,
        // Right) leaves the end as it is; every other key ends the replay.
        if (!seeking_ || !seeking_->KeepsEnd(event.key)) return;
    }
}

}  // namespace nuv
