#include "server/page_reply.h"

#include <chrono>
#include <cstdio>

#include "server/page_validators.h"

namespace nuv::server {

namespace {

struct Coding {
    std::string_view name;    // as Content-Encoding names it
    std::string_view suffix;  // of the copy beside the file
};

// The codings the build writes, the smaller first: it is sent when the
// client weighs both the same.
constexpr Coding kCodings[] = {
    {"br", ".br"},
    {"gzip", ".gz"},
};

// The tag of the bytes sent: the sent file's length and time of change,
// and its coding, so that no two copies of one file share a tag.
std::string EntityTag(std::uintmax_t size, std::filesystem::file_time_type changed, std::string_view coding) {
    char text[64];
    const auto ticks = static_cast<unsigned long long>(changed.time_since_epoch().count());
    std::snprintf(text, sizeof text, "\"%llx-%llx", static_cast<unsigned long long>(size), ticks);
    std::string tag = text;
    if (!coding.empty()) tag += "-" + std::string(coding);
    return tag + "\"";
}

}  // namespace

Reply PageReply(const WebFolder& web, const Request& request, std::string_view path) {
    const std::optional<std::filesystem::path> file = web.Resolve(path);
    if (!file) return ErrorReply(404, "not found");
    Reply reply;
    reply.contentType = std::string(WebFolder::ContentType(*file));
    reply.file = *file;

    // The heaviest coding the client takes among the copies there are; the
    // plain file when it weighs no coding above it, or when none is there.
    std::string_view coding;
    double best = CodingWeight(request.acceptEncoding.value_or(""), request.acceptEncoding.has_value(), "identity");
    bool varies = false;
    for (const Coding& candidate : kCodings) {
        const std::optional<std::filesystem::path> copy = web.Beside(*file, candidate.suffix);
        if (!copy) continue;
        varies = true;
        const double weight =
            CodingWeight(request.acceptEncoding.value_or(""), request.acceptEncoding.has_value(), candidate.name);
        if (weight > 0 && (weight > best || (weight == best && coding.empty()))) {
            best = weight;
            coding = candidate.name;
            reply.file = *copy;
        }
    }

    std::error_code error;
    const auto sentChanged = std::filesystem::last_write_time(*reply.file, error);
    const std::uintmax_t sentSize = error ? 0 : std::filesystem::file_size(*reply.file, error);
    const auto changed = error || coding.empty() ? sentChanged : std::filesystem::last_write_time(*file, error);
    if (error) return ErrorReply(404, "not found");
    const auto modified = std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(changed));
    const std::string tag = EntityTag(sentSize, sentChanged, coding);

    reply.headers.emplace_back("Cache-Control", "no-cache");
    reply.headers.emplace_back("ETag", tag);
    reply.headers.emplace_back("Last-Modified", HttpDate(modified));
    if (varies) reply.headers.emplace_back("Vary", "Accept-Encoding");
    if (!coding.empty()) reply.headers.emplace_back("Content-Encoding", std::string(coding));

    // If-None-Match, when given, decides alone; If-Modified-Since only without it.
    bool unchanged = false;
    if (!request.ifNoneMatch.empty()) {
        unchanged = NoneMatchHits(request.ifNoneMatch, tag);
    } else if (const auto since = ParseHttpDate(request.ifModifiedSince)) {
        unchanged = modified <= *since;
    }
    if (unchanged) {
        reply.status = 304;
        reply.file.reset();
        reply.contentType.clear();
        std::erase_if(reply.headers, [](const auto& header) { return header.first == "Content-Encoding"; });
    } else if (const std::shared_ptr<const std::string> bytes = web.Kept(*reply.file, sentChanged, sentSize)) {
        reply.body = *bytes;
        reply.file.reset();
    }
    return reply;
}

}  // namespace nuv::server
