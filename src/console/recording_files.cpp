#include "console/recording_files.h"

#include <cerrno>
#include <filesystem>

#include "base/message_text.h"
#include "console/script/script_file.h"

namespace nuv {

std::variant<std::unique_ptr<RecordingFiles>, std::string> RecordingFiles::Open(const RecordingPaths& paths,
                                                                                ConsoleLayers& layers) {
    std::unique_ptr<RecordingFiles> files(new RecordingFiles());
    if (paths.replayPath) {
        const std::string cannotRead = "cannot read the recording " + QuotedToken(*paths.replayPath) + ": ";
        errno = 0;
        const ScriptFile in = OpenScriptFile(*paths.replayPath);
        if (!in) return cannotRead + SystemReason(errno);
        auto script = ReadScriptFile(in.get());
        if (const auto* error = std::get_if<ScriptError>(&script)) {
            if (error->lineNumber == 0) return cannotRead + error->message;
            return EscapeToken(*paths.replayPath) + ": " + error->message;
        }
        layers.ShowRecording(std::move(std::get<KeyScript>(script)));
    }
    if (paths.recordPath) {
        auto file = RecordingFile::Create(*paths.recordPath, paths.overwrite);
        if (const auto* error = std::get_if<std::string>(&file)) return *error;
        files->file_ = std::move(std::get<std::unique_ptr<RecordingFile>>(file));
        layers.RecordTo(*files->file_, paths.head);
    }
    return files;
}

bool RecordingFiles::ReportAtExit(std::ostream& errors, const ConsoleLayers& layers) {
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
    const ConsoleRecorder* recorder = layers.Recorder();
    if (recorder != nullptr && recorder->LastWritten()) {
        errors << "it replays up to its event at " << ScriptTimeText(*recorder->LastWritten()) << " on line "
               << file_->LinesWritten() << "\n";
    } else {
        errors << "it holds no event\n";
    }
    return false;
}

}  // namespace nuv
