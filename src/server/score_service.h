// What the server answers, apart from the HTTP around it: the score
// endpoints, the recordings, the seed of the day, the health check and the
// page's folder. The HTTP layer hands over a read request and writes the
// reply it gets back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/daily_storage.h"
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
    // The Origin header (its lines joined, when there are several), when the
    // request has one, and the Host header: whose page sent it.
    std::optional<std::string> origin{};
    std::string host{};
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
    ScoreService(ScoreStore& store, ReplayPool& pool, RateLimiter& submissions, WebFolder web, VerifyLimits limits,
                 DailyStorage& storage);

    // Answers through `done`: at once, or for a submission from the worker
    // that replayed it, once its games are committed.
    void Handle(const Request& request, std::function<void(Reply)> done);

    // Other sites whose pages may send games and read the answers, each as
    // CanonicalOrigin gives it; set before the first request. None: no
    // request from another site's page changes anything, and no answer
    // carries a CORS header.
    void AllowOrigins(std::vector<std::string> origins) { allowedOrigins_ = std::move(origins); }

private:
    void Submit(const Request& request, std::string_view query, std::function<void(Reply)> done);
    // A submission's replay and its games kept, on a worker.
    Reply Replayed(std::string body, const std::string& name, const std::string& client, const std::string& received);
    // A continuation's lines after the stored text of recording `continued`,
    // replayed and kept as one session (docs/server.md, "A session sent game by game").
    Reply Continued(std::int64_t continued, const std::string& lines, const std::string& name,
                    const std::string& client, const std::string& received);
    // The ranks and the session that an answer to a submission carries.
    void AddRanks(nlohmann::ordered_json& games, const std::vector<StoredGame>& kept, const std::string& received);
    void AddSession(nlohmann::ordered_json& answer, const SubmitOutcome& outcome, const std::string& stored);
    Reply ServerFile();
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
    DailyStorage& storage_;
    std::vector<std::string> allowedOrigins_;
};

}  // namespace nuv::server
