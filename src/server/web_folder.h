// The built page's folder, served read-only: a request's path names a file
// inside it or nothing. No path leaves the folder: not with "..", not with
// encoded dots or slashes, not through a symbolic link that points out.
#pragma once

#include <filesystem>
#include <optional>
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

private:
    std::filesystem::path root_;  // canonical, or empty
};

}  // namespace nuv::server
