#include "console/stack/console_layers.h"

#include <variant>

#include "base/message_text.h"
#include "console/core/console.h"
#include "console/recording/parted_recording.h"

namespace nuv {

std::optional<std::string> ConsoleLayers::ShowRecording(const std::string& name, std::string_view text) {
    auto script = ReadScript(text);
    if (const auto* error = std::get_if<ScriptError>(&script)) return EscapeToken(name) + ": " + error->message;
    replay_ = std::move(std::get<KeyScript>(script));
    return std::nullopt;
}

ConsolePlatform& ConsoleLayers::CheckReplay() {
    // The replay stops where the game and the recording part.
    return checks_.emplace(*replayConsole_, replay_->checks, [this](const RecordedCheck& check) {
        mismatchLine_ = check.lineNumber;
        EndProgram(1);
    });
}

void ConsoleLayers::Run(ConsolePlatform& backend, const std::function<void()>& program) {
    // A replay's keys are the viewer's own (SPACE pauses it): no holds beneath it.
    ConsolePlatform* top = replay_ ? &backend : &hold_.emplace(backend, choice_.holds);
    if (replay_) {
        replayConsole_.emplace(*top, *replay_);
        replayConsole_->SetPaceStep(choice_.replayPaceStep);
        if (choice_.replayState) replayConsole_->ShowStateWith(choice_.replayState);
        top = &CheckReplay();
    }
    for (const auto& recording : recordings_) top = &recording->Over(*top);
    UseConsolePlatform(*top);
    if (replayConsole_ && runMapped_) {
        runMapped_(*this, *top, program);
    } else {
        RunOnce(program);
    }
}

void ConsoleLayers::RunOnce(const std::function<void()>& program) {
    const auto finishRecordings = [this] {
        for (auto it = recordings_.rbegin(); it != recordings_.rend(); ++it) (*it)->Finish();
    };
    try {
        program();
    } catch (const ProgramExit&) {
        finishRecordings();
        // A replay that ended before a check line it should have met parted
        // from the recording too, unless the viewer ended it.
        if (checks_ && !mismatchLine_ && !replayConsole_->EndedByViewer() && checks_->FirstUnmet()) {
            mismatchLine_ = checks_->FirstUnmet()->lineNumber;
        }
        // The viewer may still seek back from the last screen.
        if (replayConsole_ && !mismatchLine_ && choice_.awaitKeyAfterReplay) replayConsole_->AwaitKeyAtEnd();
        throw;
    }
    finishRecordings();
}

std::optional<std::string> ConsoleLayers::MismatchText() const {
    if (!mismatchLine_) return std::nullopt;
    return "the recording is " + PartedRecordingText(*mismatchLine_, replay_ ? replay_->version : std::nullopt);
}

}  // namespace nuv
