#include "server/web_folder.h"

#include <fstream>

#include "server/url_text.h"

namespace nuv::server {

namespace {

struct MediaType {
    std::string_view extension;
    std::string_view type;
};

constexpr MediaType kMediaTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
};

// Whether `inner` is `outer` or lies beneath it; both canonical.
bool Within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto [outerEnd, innerAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end();
}

}  // namespace

WebFolder::WebFolder(const std::filesystem::path& root) {
    std::error_code error;
    if (!root.empty()) root_ = std::filesystem::canonical(root, error);
    if (error) root_.clear();
}

std::optional<std::filesystem::path> WebFolder::Resolve(std::string_view encodedPath) const {
    if (root_.empty() || !encodedPath.starts_with('/')) return std::nullopt;
    const std::optional<std::string> decoded = PercentDecode(encodedPath, false);
    if (!decoded) return std::nullopt;
    std::filesystem::path file = root_;
    std::size_t at = 1;
    while (at <= decoded->size()) {
        const std::size_t end = std::min(decoded->find('/', at), decoded->size());
        const std::string segment = decoded->substr(at, end - at);
        at = end + 1;
        if (segment.empty() || segment == ".") continue;
        // A segment is a plain name: no way up, no other separator, no NUL.
        if (segment == ".." || segment.find_first_of(std::string_view("\\\0", 2)) != std::string::npos) {
            return std::nullopt;
        }
        file /= segment;
    }
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) file /= "index.html";
    const std::filesystem::path real = std::filesystem::canonical(file, error);
    if (error || !Within(real, root_) || !std::filesystem::is_regular_file(real, error)) return std::nullopt;
    return real;
}

std::optional<std::filesystem::path> WebFolder::Beside(const std::filesystem::path& file,
                                                       std::string_view suffix) const {
    std::filesystem::path copy = file;
    copy += suffix;
    std::error_code error;
    // Most files have no copy: one look at the name settles it, before the
    // walk of every folder on the way that the check of a link takes.
    if (!std::filesystem::exists(std::filesystem::symlink_status(copy, error))) return std::nullopt;
    const std::filesystem::path real = std::filesystem::canonical(copy, error);
    if (error || !Within(real, root_) || !std::filesystem::is_regular_file(real, error)) return std::nullopt;
    const auto copyTime = std::filesystem::last_write_time(real, error);
    if (error) return std::nullopt;
    const auto fileTime = std::filesystem::last_write_time(file, error);
    if (error || copyTime < fileTime) return std::nullopt;
    return real;
}

std::string_view WebFolder::ContentType(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    for (const MediaType& media : kMediaTypes) {
        if (media.extension == extension) return media.type;
    }
    return "application/octet-stream";
}

std::shared_ptr<const std::string> WebFolder::Kept(const std::filesystem::path& file,
                                                   std::filesystem::file_time_type changed, std::uintmax_t size) const {
    if (size > kLargestKept) return nullptr;
    {
        std::shared_lock look(memory_->mutex);
        const auto found = memory_->files.find(file);
        if (found != memory_->files.end() && found->second.changed == changed && found->second.bytes->size() == size) {
            return found->second.bytes;
        }
    }
    std::lock_guard lock(memory_->mutex);
    auto found = memory_->files.find(file);
    if (found != memory_->files.end()) {
        if (found->second.changed == changed && found->second.bytes->size() == size) return found->second.bytes;
        memory_->total -= found->second.bytes->size();
        memory_->files.erase(found);
    }
    if (memory_->total + size > kKeptTotal) return nullptr;
    std::ifstream in(file, std::ios::binary);
    auto bytes = std::make_shared<std::string>(size, '\0');
    in.read(bytes->data(), static_cast<std::streamsize>(size));
    // A file that changed while it was read is sent from the disk this time.
    if (in.gcount() != static_cast<std::streamsize>(size) || in.peek() != std::ifstream::traits_type::eof()) {
        return nullptr;
    }
    memory_->total += size;
    memory_->files[file] = KeptFile{changed, bytes};
    return bytes;
}

}  // namespace nuv::server
