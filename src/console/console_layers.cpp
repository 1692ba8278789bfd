#include "console/console_layers.h"

#include <filesystem>
#include <fstream>

#include "base/message_text.h"
#include "console/console.h"

namespace nuv {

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
    UseConsolePlatform(*top);
    try {
        program();
    } catch (const ProgramExit&) {
        if (recorder_) recorder_->Finish();
        if (replayConsole_ && !mismatchLine_) replayConsole_->AwaitKeyAtEnd();
        throw;
    }
    if (recorder_) recorder_->Finish();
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
    if (!file_) return true;
    file_->Close();
    // A run that never reached the game (no terminal) leaves no empty file behind.
    std::error_code ignored;
    if (file_->LinesWritten() == 0 && !file_->Failed() && std::filesystem::is_regular_file(file_->Path(), ignored) &&
        std::filesystem::file_size(file_->Path(), ignored) == 0) {
        std::filesystem::remove(file_->Path(), ignored);
    }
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
