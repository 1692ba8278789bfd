#include "console/files/recording_files.h"

#include "base/message_text.h"
#include "console/script/key_script.h"
#include "console/script/script_file.h"
#include "console/core/state_storage.h"

namespace nuv {

std::variant<std::unique_ptr<RecordingFiles>, std::string> RecordingFiles::Open(const RecordingPaths& paths,
                                                                                ConsoleLayers& layers) {
    std::unique_ptr<RecordingFiles> files(new RecordingFiles());
    if (paths.replayPath) {
        auto script = paths.replayText ? ReadScript(*paths.replayText) : ReadScriptFileAt(*paths.replayPath);
        if (const auto* error = std::get_if<ScriptError>(&script)) {
            if (error->lineNumber == 0) {
                return "cannot read the recording " + QuotedToken(*paths.replayPath) + ": " + error->message;
            }
            return EscapeToken(*paths.replayPath) + ": " + error->message;
        }
        layers.ShowRecording(std::move(std::get<KeyScript>(script)));
    }
    if (paths.recordPath) {
        auto file = RecordingFile::Create(*paths.recordPath, paths.overwrite);
        if (const auto* error = std::get_if<std::string>(&file)) return *error;
        files->file_ = std::move(std::get<std::unique_ptr<RecordingFile>>(file));
        files->fileRecording_ = layers.RecordTo(*files->file_, paths.head);
    }
    if (paths.sessionPath) {
        // Above the copy: both see the same calls and write the same lines.
        auto file = RecordingFile::Create(*paths.sessionPath, false);
        if (const auto* error = std::get_if<std::string>(&file)) {
            files->sessionFailure_ = *error;
        } else {
            files->sessionFile_ = std::move(std::get<std::unique_ptr<RecordingFile>>(file));
            // The file that proves the session's scores must stay the one written.
            files->sessionFile_->Guard();
            layers.RecordTo(*files->sessionFile_, paths.head);
        }
    }
    return files;
}

std::optional<std::string> RecordingFiles::SessionFailure() const {
    if (sessionFailure_) return sessionFailure_;
    if (sessionFile_ && sessionFile_->Failed()) {
        return "the recording " + QuotedToken(sessionFile_->Path()) + " stopped: " + *sessionFile_->Failure();
    }
    return std::nullopt;
}

std::optional<std::string> RecordingFiles::CheckSession() {
    if (sessionFile_) sessionFile_->CheckGuard();
    return SessionFailure();
}

BytesProof RecordingFiles::SessionProof() const { return sessionFile_ ? sessionFile_->Proof() : BytesProof{}; }

namespace {

// A run that never reached the game (no terminal), or whose first line found
// the disk full, leaves no empty file behind.
void CloseKeepingNoEmptyFile(RecordingFile& file) {
    file.Close();
    if (file.LinesWritten() == 0) storage::RemoveIfEmpty(file.Path());
}

}  // namespace

bool RecordingFiles::ReportAtExit(std::ostream& errors, const ConsoleLayers& layers) {
    if (sessionFile_) CloseKeepingNoEmptyFile(*sessionFile_);
    if (!file_) return true;
    CloseKeepingNoEmptyFile(*file_);
    if (!file_->Failed()) return true;
    errors << "nuv: the recording " << QuotedToken(file_->Path()) << " is incomplete (" << *file_->Failure() << "): ";
    const ConsoleRecorder* recorder = layers.Recorder(fileRecording_);
    if (recorder != nullptr && recorder->LastWritten()) {
        errors << "it replays up to its event at " << ScriptTimeText(*recorder->LastWritten()) << " on line "
               << file_->LinesWritten() << "\n";
    } else {
        errors << "it holds no event\n";
    }
    return false;
}

}  // namespace nuv
