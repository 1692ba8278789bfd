// What the server answers, apart from the HTTP around it: the score
// endpoints, the recordings, the seed of the day, the health check and the
// page's folder. The HTTP layer hands over a read request and writes the
// reply it gets back. Nothing here waits for the database on the caller's
// thread: its calls go to the database's own threads, the seed of the day is
// kept once read, and the health check has a thread of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/daily_storage.h"
#include "server/database_pool.h"
#include "server/game_verifier.h"
#include "server/health_check.h"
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
    ScoreService(ScoreStore& store, ReplayPool& pool, DatabasePool& database, RateLimiter& submissions, WebFolder web,
                 VerifyLimits limits, DailyStorage& storage);

    // Answers through `done`: at once, or from the thread that made its
    // database call (for a submission, once its games are committed).
    void Handle(const Request& request, std::function<void(Reply)> done);

    // Other sites whose pages may send games and read the answers, each as
    // CanonicalOrigin gives it; set before the first request. None: no
    // request from another site's page changes anything, and no answer
    // carries a CORS header.
    void AllowOrigins(std::vector<std::string> origins) { allowedOrigins_ = std::move(origins); }

    // The live streams: the answers to a plain request of a live path, and
    // the finished live game stored as a submission of its recording so far
    // (the name kept already, the rate counted at the stream's start).
    void ServeLive(std::function<Reply(std::string_view path)> answer) { live_ = std::move(answer); }
    void StoreLive(std::string recording, std::string name, std::string client, std::function<void(Reply)> done);

private:
    void Submit(const Request& request, std::string_view query, std::function<void(Reply)> done);
    // A submission replayed on a worker, then answered as refused or handed to
    // the database's threads to be kept.
    void ReplayThenStore(std::string body, const std::string& name, const std::string& client,
                         const std::string& received, const std::function<void(Reply)>& done);
    // A continuation's lines after the stored text of recording `continued`,
    // read on the database's threads, then replayed as one session
    // (docs/server.md, "A session sent game by game").
    void ContinueFrom(std::int64_t continued, std::string lines, std::function<void(std::string)> replay,
                      const std::function<void(Reply)>& done);
    // The ranks and the session that an answer to a submission carries.
    void AddRanks(nlohmann::ordered_json& games, const std::vector<StoredGame>& kept, const std::string& received);
    void AddSession(nlohmann::ordered_json& answer, const SubmitOutcome& outcome, const std::string& stored);
    Reply ServerFile();
    void Scores(std::string_view query, std::function<void(Reply)> done);
    void GameRecording(std::string_view path, std::function<void(Reply)> done);
    void Daily(std::function<void(Reply)> done);
    void Health(std::function<void(Reply)> done);
    // Makes `call` on the database's threads and answers with its reply; a
    // database that does not answer in time, or a full queue, is a 503.
    void OnDatabase(std::function<Reply()> call, std::function<void(Reply)> done);
    Reply PageFile(const Request& request, std::string_view path);

    ScoreStore& store_;
    ReplayPool& pool_;
    DatabasePool& database_;
    HealthCheck health_;
    RateLimiter& submissions_;
    WebFolder web_;
    VerifyLimits limits_;
    DailyStorage& storage_;
    std::vector<std::string> allowedOrigins_;
    std::function<Reply(std::string_view path)> live_;
    // The seed of the day as read from the database, and its day.
    std::mutex dailyMutex_;
    std::string dailyDay_;
    std::uint32_t dailySeed_ = 0;
};

}  // namespace nuv::server
