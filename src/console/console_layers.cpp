#include "console/console_layers.h"

#include <filesystem>
#include <fstream>

#include "base/message_text.h"
#include "console/console.h"

namespace nuv {

namespace {

// A run that never reached the game (no terminal) leaves no empty file behind.
void CloseKeepingNoEmptyFile(RecordingFile& file) {
    file.Close();
    std::error_code ignored;
    if (file.LinesWritten() == 0 && !file.Failed() && std::filesystem::is_regular_file(file.Path(), ignored) &&
        std::filesystem::file_size(file.Path(), ignored) == 0) {
        std::filesystem::remove(file.Path(), ignored);
    }
}

}  // namespace

std::variant<std::unique_ptr<ConsoleLayers>, std::string> ConsoleLayers::Prepare(const LayerChoice& choice) {
    std::unique_ptr<ConsoleLayers> layers(new ConsoleLayers());
    layers->holdOptions_ = choice.holds;
    if (choice.replayPath) {
        std::ifstream in(*choice.replayPath, std::ios::binary);
        if (!in) return "cannot read the recording \"" + *choice.replayPath + "\"";
        auto script = ReadScript(in);
        if (const auto* error = std::get_if<ScriptError>(&script)) return *choice.replayPath + ": " + error->message;
        layers->replay_ = std::move(std::get<KeyScript>(script));
    }
    if (choice.recordPath) {
        auto file = RecordingFile::Create(*choice.recordPath, choice.overwrite);
        if (const auto* error = std::get_if<std::string>(&file)) return *error;
        layers->file_ = std::move(std::get<std::unique_ptr<RecordingFile>>(file));
        layers->head_ = choice.head;
    }
    if (choice.sessionPath) {
        auto file = RecordingFile::Create(*choice.sessionPath, false);
        if (const auto* error = std::get_if<std::string>(&file)) {
            layers->sessionFailure_ = *error;
        } else {
            layers->sessionFile_ = std::move(std::get<std::unique_ptr<RecordingFile>>(file));
        }
        layers->head_ = choice.head;
    }
    return layers;
}

void ConsoleLayers::Run(ConsolePlatform& native, const std::function<void()>& program) {
    // A replay's keys are the viewer's own (SPACE pauses it): no holds beneath it.
    ConsolePlatform* top = replay_ ? &native : &hold_.emplace(native, holdOptions_);
    if (replay_) {
        top = &replayConsole_.emplace(*top, *replay_);
        // The replay stops where the game and the recording part.
        top = &checks_.emplace(*top, replay_->checks, [this](const RecordedCheck& check) {
            mismatchLine_ = check.lineNumber;
            EndProgram(1);
        });
    }
    if (file_) top = &recorder_.emplace(*top, *file_, head_);
    // Above the copy: both see the same calls and write the same lines.
    if (sessionFile_) top = &sessionRecorder_.emplace(*top, *sessionFile_, head_);
    UseConsolePlatform(*top);
    try {
        program();
    } catch (const ProgramExit&) {
        if (sessionRecorder_) sessionRecorder_->Finish();
        if (recorder_) recorder_->Finish();
        if (replayConsole_ && !mismatchLine_) replayConsole_->AwaitKeyAtEnd();
        throw;
    }
    if (sessionRecorder_) sessionRecorder_->Finish();
    if (recorder_) recorder_->Finish();
}

std::optional<std::string> ConsoleLayers::SessionFailure() const {
    if (sessionFailure_) return sessionFailure_;
    if (sessionFile_ && sessionFile_->Failed()) {
        return "the recording \"" + sessionFile_->Path() + "\" stopped: " + *sessionFile_->Failure();
    }
    return std::nullopt;
}

bool ConsoleLayers::ReportAtExit(std::ostream& errors) {
    // A replay that ended before a check line it should have met parted from the recording too.
    if (checks_ && !mismatchLine_ && !replayConsole_->EndedByViewer() && checks_->FirstUnmet()) {
        mismatchLine_ = checks_->FirstUnmet()->lineNumber;
    }
    if (mismatchLine_) {
        errors << "nuv: the recording does not match this version of the game at line " << *mismatchLine_;
        if (replay_->version) errors << " (it says \"" << EscapeToken(*replay_->version) << "\")";
        errors << "\n";
        return false;
    }
    if (sessionFile_) CloseKeepingNoEmptyFile(*sessionFile_);
    if (!file_) return true;
    CloseKeepingNoEmptyFile(*file_);
    if (!file_->Failed()) return true;
    errors << "nuv: the recording \"" << file_->Path() << "\" is incomplete (" << *file_->Failure() << "): ";
    if (recorder_ && recorder_->LastWritten()) {
        errors << "it replays up to its event at " << ScriptTimeText(*recorder_->LastWritten()) << " on line "
               << file_->LinesWritten() << "\n";
    } else {
        errors << "it holds no event\n";
    }
    return false;
}

}  // namespace nuv
