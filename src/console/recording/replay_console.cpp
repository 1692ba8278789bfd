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
    : ForwardingConsole(below),
      input_(
          [this](std::int64_t, bool jumped) {
              if (jumped) Wait(kReplayWaitShownMs);
          },
          [this] {
              AwaitKeyAtEnd();
              EndProgram(0);
          }),
      seed_(recording.seed.value_or(0)) {
    for (const ScriptedKey& line : recording.keys) input_.Queue(line);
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
    ShowTitle(paused_ ? ReplayStage::Paused : ReplayStage::Playing);
}

void ReplayConsole::ShowTitle(ReplayStage stage) { Below().SetTitle(ReplayTitle(gameTitle_, paceStep_, stage)); }

void ReplayConsole::FlushInput() {
    Below().FlushInput();
    input_.Flush();
}

void ReplayConsole::Sleep(int milliseconds) {
    input_.Pass(milliseconds);
    Wait(milliseconds);
}

void ReplayConsole::Beep(int hertz, int milliseconds) {
    input_.Pass(milliseconds);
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
    for (;;) {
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
}

void ReplayConsole::TakeViewerKeys() {
    while (Below().PendingEventCount() > 0) {
        const ConsoleInputEvent event = Below().ReadEvent();
        if (event.type == ConsoleEventType::Key && event.key.bKeyDown) Steer(event.key);
    }
}

void ReplayConsole::Steer(const ConsoleKeyEvent& key) {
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
    awaitedEnd_ = true;
    ShowTitle(ReplayStage::AtItsEnd);
    ShowState();
    Below().Present();
    // Keys that steered the replay before its end do not end it.
    Below().FlushInput();
    for (;;) {
        const ConsoleInputEvent event = Below().ReadEvent();
        if (event.type == ConsoleEventType::Key && event.key.bKeyDown) return;
    }
}

}  // namespace nuv
