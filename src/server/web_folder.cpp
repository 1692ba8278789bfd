#include "server/web_folder.h"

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

}  // namespace nuv::server
