#include "console/console_layers.h"

#include <cerrno>
#include <filesystem>

#include "base/message_text.h"
#include "console/console.h"
#include "console/script/script_file.h"

namespace nuv {

std::variant<std::unique_ptr<ConsoleLayers>, std::string> ConsoleLayers::Prepare(const LayerChoice& choice) {
    std::unique_ptr<ConsoleLayers> layers(new ConsoleLayers());
    layers->holdOptions_ = choice.holds;
    if (choice.replayPath) {
        const std::string cannotRead = "cannot read the recording " + QuotedToken(*choice.replayPath) + ": ";
        errno = 0;
        const ScriptFile in = OpenScriptFile(*choice.replayPath);
        if (!in) return cannotRead + SystemReason(errno);
        auto script = ReadScriptFile(in.get());
        if (const auto* error = std::get_if<ScriptError>(&script)) {
            if (error->lineNumber == 0) return cannotRead + error->message;
            return EscapeToken(*choice.replayPath) + ": " + error->message;
        }
        layers->replay_ = std::move(std::get<KeyScript>(script));
    }
    if (choice.recordPath) {
        auto file = RecordingFile::Create(*choice.recordPath, choice.overwrite);
        if (const auto* error = std::get_if<std::string>(&file)) return *error;
        layers->file_ = std::move(std::get<std::unique_ptr<RecordingFile>>(file));
        layers->head_ = choice.head;
    }
    return layers;
}

void ConsoleLayers::Run(ConsolePlatform& native, const std::function<void()>& program) {
    // A replay's keys are the viewer's own (SPACE pauses it): no holds beneath it.
    ConsolePlatform* top = replay_ ? &native : &hold_.emplace(native, holdOptions_);
    if (replay_) top = &replayConsole_.emplace(*top, *replay_);
    if (file_) top = &recorder_.emplace(*top, *file_, head_);
    UseConsolePlatform(*top);
    try {
        program();
    } catch (const ProgramExit&) {
        if (recorder_) recorder_->Finish();
        if (replayConsole_) replayConsole_->AwaitKeyAtEnd();
        throw;
    }
    if (recorder_) recorder_->Finish();
}

bool ConsoleLayers::ReportAtExit(std::ostream& errors) {
    if (!file_) return true;
    file_->Close();
    // A run that never reached the game (no terminal) leaves no empty file behind.
    std::error_code ignored;
    if (file_->LinesWritten() == 0 && !file_->Failed() && std::filesystem::is_regular_file(file_->Path(), ignored) &&
        std::filesystem::file_size(file_->Path(), ignored) == 0) {
        std::filesystem::remove(file_->Path(), ignored);
    }
    if (!file_->Failed()) return true;
    errors << "nuv: the recording " << QuotedToken(file_->Path()) << " is incomplete (" << *file_->Failure() << "): ";
    if (recorder_ && recorder_->LastWritten()) {
        errors << "it replays up to its event at " << ScriptTimeText(*recorder_->LastWritten()) << " on line "
               << file_->LinesWritten() << "\n";
    } else {
        errors << "it holds no event\n";
    }
    return false;
}

}  // namespace nuv
