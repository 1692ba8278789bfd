// The file a recording goes to, one whole line at a time. Every line is handed
// to the system at once, so that a program that ends abruptly (a hang-up, a
// signal, a crash) leaves every line it wrote. A write that fails stops the
// recording for good and keeps why; the game goes on without it.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/byte_digest.h"
#include "console/core/state_storage.h"
#include "console/recording/recording_lines.h"

namespace nuv {

class RecordingFile final : public RecordingLines {
public:
    // Creates the file; an existing one is replaced only with `overwrite`.
    // The error is one line naming the file and the reason.
    static std::variant<std::unique_ptr<RecordingFile>, std::string> Create(const std::string& path, bool overwrite);
    ~RecordingFile() override;
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Writes the text and its newline; nothing once a write has failed.
    void WriteLine(const std::string& text) override;
    // From now on the file is looked at before each line: removed, replaced
    // or of another length than what was written, it stops, as a failed write
    // does, so that nothing joins a file that is no longer this recording.
    void Guard();
    // Looks at a guarded file now; true while it is whole.
    bool CheckGuard();
    // The digest of every byte written so far.
    BytesProof Proof() const { return {digest_.Bytes(), digest_.Hex()}; }
    // Closes the file; false when that last step fails too.
    void Close();

    const std::string& Path() const { return path_; }
    bool Failed() const override { return failure_.has_value(); }
    const std::optional<std::string>& Failure() const { return failure_; }
    int LinesWritten() const { return lines_; }

private:
    RecordingFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
    void Fail();
    void Stop(std::string why);

    std::FILE* file_;
    std::string path_;
    std::optional<std::string> failure_;
    int lines_ = 0;
    ByteDigest digest_;
    std::optional<storage::FileIdentity> identity_;  // while guarded
};

}  // namespace nuv
