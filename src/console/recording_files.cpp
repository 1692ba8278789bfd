#include "console/recording_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace nuv {

std::variant<std::unique_ptr<RecordingFiles>, std::string> RecordingFiles::Open(const RecordingPaths& paths,
                                                                                ConsoleLayers& layers) {
    std::unique_ptr<RecordingFiles> files(new RecordingFiles());
    if (paths.replayPath) {
        std::ifstream in(*paths.replayPath, std::ios::binary);
        if (!in) return "cannot read the recording \"" + *paths.replayPath + "\"";
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (auto error = layers.ShowRecording(*paths.replayPath, text)) return *error;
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
    errors << "nuv: the recording \"" << file_->Path() << "\" is incomplete (" << *file_->Failure() << "): ";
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
