#include "console/console_layers.h"

#include <variant>

#include "base/message_text.h"
#include "console/console.h"

namespace nuv {

std::optional<std::string> ConsoleLayers::ShowRecording(const std::string& name, std::string_view text) {
    auto script = ReadScript(text);
    if (const auto* error = std::get_if<ScriptError>(&script)) return EscapeToken(name) + ": " + error->message;
    replay_ = std::move(std::get<KeyScript>(script));
    return std::nullopt;
}

void ConsoleLayers::Run(ConsolePlatform& backend, const std::function<void()>& program) {
    // A replay's keys are the viewer's own (SPACE pauses it): no holds beneath it.
    ConsolePlatform* top = replay_ ? &backend : &hold_.emplace(backend, choice_.holds);
    if (replay_) {
        top = &replayConsole_.emplace(*top, *replay_);
        replayConsole_->SetPaceStep(choice_.replayPaceStep);
    }
    if (recording_) top = &recording_->Over(*top);
    UseConsolePlatform(*top);
    try {
        program();
    } catch (const ProgramExit&) {
        if (recording_) recording_->Finish();
        if (replayConsole_ && choice_.awaitKeyAfterReplay) replayConsole_->AwaitKeyAtEnd();
        throw;
    }
    if (recording_) recording_->Finish();
}

}  // namespace nuv
