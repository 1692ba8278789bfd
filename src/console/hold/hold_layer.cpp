#include "console/hold/hold_layer.h"

#include <optional>
#include <utility>

#include "console/core/console.h"
#include "console/hold/hold_keys.h"
#include "console/hold/hold_overlay.h"
#include "console/hold/hold_texts.h"
#include "console/core/key_translation.h"

namespace nuv {

void HoldLayer::FlushInput() {
    Below().FlushInput();
    queue_.clear();
}

std::uint32_t HoldLayer::PendingEventCount() {
    if (queue_.empty()) {
        // Up to a whole key, press and release where both are there, so that
        // the game counts them together as it would on the backend itself.
        const std::uint32_t pending = Below().PendingEventCount();
        for (std::uint32_t i = 0; i < pending && !EndsWithWholeKey(); ++i) {
            if (Take(Below().ReadEvent())) break;
        }
    }
    return static_cast<std::uint32_t>(queue_.size());
}

bool HoldLayer::EndsWithWholeKey() const {
    return !queue_.empty() && (queue_.back().type != ConsoleEventType::Key || !queue_.back().key.bKeyDown);
}

ConsoleInputEvent HoldLayer::ReadEvent() {
    while (queue_.empty()) Take(Below().ReadEvent());
    const ConsoleInputEvent event = queue_.front();
    queue_.pop_front();
    return event;
}

void HoldLayer::Sleep(int milliseconds) {
    int left = Below().SleepUntilInput(milliseconds);
    while (left > 0) {
        // Only a hold key is looked at before the sleep is over: once a key of
        // the game's is taken, the rest is slept through as the game asked.
        Take(Below().ReadEvent());
        if (!queue_.empty()) {
            Below().Sleep(left);
            return;
        }
        left = Below().SleepUntilInput(left);
    }
}

bool HoldLayer::Take(const ConsoleInputEvent& event) {
    switch (event.type) {
        case ConsoleEventType::Resumed:
            RunHold(Hold::Resume);
            return true;
        case ConsoleEventType::Other:
            queue_.push_back(event);
            return false;
        case ConsoleEventType::Key:
            break;
    }
    const HoldKey meaning = ClassifyHoldKey(event.key);
    const bool holdKey = meaning == HoldKey::Pause || meaning == HoldKey::Help;
    bool& swallowRelease = swallowRelease_[event.key.wVirtualKeyCode & 0xFF];
    if (event.key.bKeyDown) {
        if (holdKey) {
            swallowRelease = true;
        } else {
            queue_.push_back(event);
        }
        return false;
    }
    const bool pressSwallowed = std::exchange(swallowRelease, false);
    if (holdKey) {
        RunHold(meaning == HoldKey::Pause ? Hold::Pause : Hold::Help);
        return true;
    }
    if (!pressSwallowed) queue_.push_back(event);
    return false;
}

void HoldLayer::RunHold(Hold hold) {
    const std::uint32_t start = Below().TickCount();
    // In the words of what the player last used: keys, or a touch screen's buttons.
    const bool byTouch = Below().LastInputByTouch();
    std::vector<std::string_view> lines;
    switch (hold) {
        case Hold::Pause:
            lines = {kPauseNotice.For(byTouch)};
            break;
        case Hold::Help:
            lines = HelpLines(options_.suspendKey, options_.stopKey, byTouch);
            break;
        case Hold::Resume:
            lines = {kResumeNotice.For(byTouch)};
            break;
    }
    HoldOverlay overlay(Below(), lines);
    bool awayMeanwhile = false;
    for (;;) {
        // Another resume, a focus change: the hold simply goes on.
        const ConsoleInputEvent event = Below().ReadEvent();
        awayMeanwhile = awayMeanwhile || event.type == ConsoleEventType::Resumed;
        if (event.type != ConsoleEventType::Key) continue;
        bool& swallowRelease = swallowRelease_[event.key.wVirtualKeyCode & 0xFF];
        if (event.key.bKeyDown) {
            swallowRelease = true;
            continue;
        }
        swallowRelease = false;
        if (!TranslateKeyEvent(event.key)) continue;  // a modifier alone is no key
        const HoldKey meaning = ClassifyHoldKey(event.key);
        if (meaning == HoldKey::Escape) QuitFromHold();
        if (hold != Hold::Pause || meaning == HoldKey::Pause) break;
    }
    overlay.Remove();
    heldMs_ += Below().TickCount() - start;
    // The key that closed the help may have come before the player looked at
    // the field again: the game waits for one more, as after any time away.
    if (hold == Hold::Help && awayMeanwhile) RunHold(Hold::Resume);
}

void HoldLayer::QuitFromHold() {
    const ConsoleSize size = Below().BufferSize();
    const int cells = size.columns * size.rows;
    Below().FillAttributes({0, 0}, Below().TextAttribute(), cells);
    Below().FillCharacters({0, 0}, ' ', cells);
    Below().SetCursorPosition({0, 0});
    Below().SetCursorInfo({Below().CursorInfo().size, true});
    Below().Present();
    EndProgram(0);
}

}  // namespace nuv
