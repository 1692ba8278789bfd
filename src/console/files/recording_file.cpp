#include "console/files/recording_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/message_text.h"
#include "console/core/state_storage.h"

namespace nuv {

std::variant<std::unique_ptr<RecordingFile>, std::string> RecordingFile::Create(const std::string& path,
                                                                                bool overwrite) {
    const std::string named = "the recording " + QuotedToken(path);
    if (!overwrite) {
        // A path that cannot even be looked at (too long a name, a folder not
        // ours) is named with its reason, not as a file that exists.
        const std::variant<bool, std::string> taken = storage::PathTaken(path);
        if (const auto* reason = std::get_if<std::string>(&taken)) return "cannot write " + named + ": " + *reason;
        if (std::get<bool>(taken)) return named + " exists already (--overwrite replaces it)";
    }
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const int reason = errno;
#ifdef SIGXFSZ
    // A file grown past the size limit is a failed write like a full disk, not
    // a reason to end the game.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (file == nullptr) return "cannot write " + named + ": " + SystemReason(reason);
    return std::unique_ptr<RecordingFile>(new RecordingFile(file, path));
}

RecordingFile::~RecordingFile() { Close(); }

void RecordingFile::WriteLine(const std::string& text) {
    if (file_ == nullptr || failure_) return;
    if (!CheckGuard()) return;
    errno = 0;
    const std::string line = text + "\n";
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        Fail();
        return;
    }
    digest_.Add(line);
    ++lines_;
}

void RecordingFile::Guard() {
    auto identity = storage::IdentifyFile(path_);
    if (const auto* why = std::get_if<std::string>(&identity)) return Stop(*why);
    const auto& known = std::get<std::optional<storage::FileIdentity>>(identity);
    if (!known) return Stop("it was removed");
    identity_ = *known;
}

bool RecordingFile::CheckGuard() {
    if (failure_) return false;
    if (!identity_) return true;
    auto identity = storage::IdentifyFile(path_);
    if (const auto* why = std::get_if<std::string>(&identity)) {
        Stop(*why);
        return false;
    }
    const auto& now = std::get<std::optional<storage::FileIdentity>>(identity);
    if (!now) {
        Stop("it was removed");
    } else if (now->device != identity_->device || now->node != identity_->node) {
        Stop("it was replaced by another file");
    } else if (now->size < digest_.Bytes()) {
        Stop("it was cut short (" + std::to_string(now->size) + " of the " + std::to_string(digest_.Bytes()) +
             " bytes written)");
    } else if (now->size > digest_.Bytes()) {
        Stop("something else wrote to it");
    }
    return !failure_;
}

void RecordingFile::Stop(std::string why) {
    failure_ = std::move(why);
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void RecordingFile::Close() {
    if (file_ == nullptr) return;
    errno = 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed && !failure_) Fail();
}

void RecordingFile::Fail() {
    failure_ = errno != 0 ? std::strerror(errno) : "the write failed";
    // Nothing more goes to the file: a line written after a half-written one
    // would join it.
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace nuv
