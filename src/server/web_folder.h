// The built page's folder, served read-only: a request's path names a file
// inside it or nothing. No path leaves the folder: not with "..", not with
// encoded dots or slashes, not through a symbolic link that points out.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace nuv::server {

class WebFolder {
public:
    // An empty root serves nothing.
    explicit WebFolder(const std::filesystem::path& root);

    // The regular file that the (still encoded) path names, "/" and folders
    // meaning their index.html; nothing for anything else.
    std::optional<std::filesystem::path> Resolve(std::string_view encodedPath) const;

    // The compressed copy that the build left beside a resolved file (its
    // name and `suffix`, ".gz" or ".br"), when it is a regular file inside the
    // folder and no older than the file: a copy older than its file was made
    // from an earlier version of it.
    std::optional<std::filesystem::path> Beside(const std::filesystem::path& file, std::string_view suffix) const;

    // The media type for the file's name.
    static std::string_view ContentType(const std::filesystem::path& file);

    // The bytes of a resolved file of at most kLargestKept bytes, kept in
    // memory while its time of change and length stay those given (the
    // caller's look at the file): a page's few small files are then sent
    // without opening them for every request. Nothing for a larger file, or
    // once kKeptTotal bytes are kept; the caller sends it from the disk.
    std::shared_ptr<const std::string> Kept(const std::filesystem::path& file, std::filesystem::file_time_type changed,
                                            std::uintmax_t size) const;
    static constexpr std::uintmax_t kLargestKept = 256 * 1024;
    static constexpr std::uintmax_t kKeptTotal = 8 * 1024 * 1024;

private:
    struct KeptFile {
        std::filesystem::file_time_type changed;
        std::shared_ptr<const std::string> bytes;
    };
    struct Memory {
        std::shared_mutex mutex;  // shared while a kept file is only looked up
        std::map<std::filesystem::path, KeptFile> files;
        std::uintmax_t total = 0;
    };

    std::filesystem::path root_;  // canonical, or empty
    std::shared_ptr<Memory> memory_ = std::make_shared<Memory>();
};

}  // namespace nuv::server
