// What the server answers, apart from the HTTP around it: the score
// endpoints, the recordings, the seed of the day, the health check and the
// page's folder. The HTTP layer hands over a read request and writes the
// reply it gets back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/game_verifier.h"
#include "server/rate_limiter.h"
#include "server/replay_pool.h"
#include "server/score_store.h"
#include "server/web_folder.h"

namespace nuv::server {

inline constexpr std::size_t kLargestRecording = 1024 * 1024;

struct Request {
    std::string method;
    std::string target;
    std::string body;
    std::string client;  // the address the rate limit counts
    // What a read of the page's files says of the codings it takes and of the
    // copy it holds; each field's lines joined. No Accept-Encoding is
    // nothing, not an empty one; the others are empty when not given.
    std::optional<std::string> acceptEncoding = std::nullopt;
    std::string ifNoneMatch = {};
    std::string ifModifiedSince = {};
};

struct Reply {
    unsigned status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // A file of the page's folder, sent as the body.
    std::optional<std::filesystem::path> file;
};

// The answer {"error": why} with its status.
Reply ErrorReply(unsigned status, const std::string& why);

class ScoreService {
public:
    ScoreService(ScoreStore& store, ReplayPool& pool, RateLimiter& submissions, WebFolder web, VerifyLimits limits);

    // Answers through `done`: at once, or for a submission from the worker
    // that replayed it, once its games are committed.
    void Handle(const Request& request, std::function<void(Reply)> done);

private:
    void Submit(const Request& request, std::string_view query, std::function<void(Reply)> done);
    Reply Scores(std::string_view query);
    Reply GameRecording(std::string_view path);
    Reply Daily();
    Reply Health();
    Reply PageFile(const Request& request, std::string_view path);

    ScoreStore& store_;
    ReplayPool& pool_;
    RateLimiter& submissions_;
    WebFolder web_;
    VerifyLimits limits_;
};

}  // namespace nuv::server
