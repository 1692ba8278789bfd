#include "server/score_service.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <tuple>

#include "base/difficulty.h"
#include "base/message_text.h"
#include "server/page_reply.h"
#include "server/player_name.h"
#include "server/recording_digest.h"
#include "server/request_origin.h"
#include "server/server_log.h"
#include "server/stored_recording.h"
#include "server/url_text.h"

namespace nuv::server {

namespace {

using Json = nlohmann::ordered_json;

std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

Reply JsonReply(unsigned status, const Json& json) {
    Reply reply;
    reply.status = status;
    reply.body = Dump(json) + "\n";
    return reply;
}

Json GameJson(const StoredGame& stored) {
    const VerifiedGame& game = stored.result;
    return Json{{"game", game.game},   {"seed", game.seed},   {"speed", game.speed},
                {"score", game.score}, {"level", game.level}, {"covered", game.covered},
                {"ticks", game.ticks}, {"name", stored.name}, {"submitted", stored.submitted}};
}

std::string UtcText(const char* format) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

// A whole number from `least` to `most`, written plainly.
std::optional<int> NumberIn(const std::string& text, int least, int most) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < least || value > most) return std::nullopt;
    return value;
}

// A recording's id, a whole number from 1 written plainly.
std::optional<std::int64_t> RecordingNumber(std::string_view text) {
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

// "YYYY-MM-DD" of a day that exists.
bool IsDay(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    const std::chrono::year_month_day day{std::chrono::year{std::stoi(text.substr(0, 4))},
                                          std::chrono::month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
                                          std::chrono::day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
    return day.ok();
}

// The methods that a path answers.
std::string_view MethodsOf(std::string_view path) { return path == "/api/games" ? "POST" : "GET, HEAD"; }

bool Changes(const std::string& method) { return method != "GET" && method != "HEAD"; }

// A field that the answer depends on, added to what its Vary names already.
void AddVary(Reply& reply, std::string_view field) {
    for (auto& [name, value] : reply.headers) {
        if (name == "Vary") {
            value += ", " + std::string(field);
            return;
        }
    }
    reply.headers.emplace_back("Vary", std::string(field));
}

// With origins allowed, every answer depends on the request's Origin; one to
// an allowed page names that page, so that its browser lets it read it.
std::function<void(Reply)> AnsweringCors(std::optional<std::string> allowedPage, std::function<void(Reply)> done) {
    return [allowedPage = std::move(allowedPage), done = std::move(done)](Reply reply) {
        AddVary(reply, "Origin");
        if (allowedPage) reply.headers.emplace_back("Access-Control-Allow-Origin", *allowedPage);
        done(std::move(reply));
    };
}

// The answer to an allowed page's browser asking before it sends: what the
// path takes, and for how long the browser may remember it.
Reply Preflight(std::string_view path) {
    Reply reply;
    reply.contentType = "text/plain; charset=utf-8";
    reply.headers.emplace_back("Access-Control-Allow-Methods", std::string(MethodsOf(path)));
    reply.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
    reply.headers.emplace_back("Access-Control-Max-Age", "600");
    return reply;
}

Reply DatabaseUnavailable() { return ErrorReply(503, "the database does not answer; try again later"); }

}  // namespace

Reply ErrorReply(unsigned status, const std::string& why) { return JsonReply(status, Json{{"error", why}}); }

ScoreService::ScoreService(ScoreStore& store, ReplayPool& pool, DatabasePool& database, RateLimiter& submissions,
                           WebFolder web, VerifyLimits limits, DailyStorage& storage)
    : store_(store),
      pool_(pool),
      database_(database),
      health_(store),
      submissions_(submissions),
      web_(std::move(web)),
      limits_(limits),
      storage_(storage) {}

void ScoreService::Handle(const Request& request, std::function<void(Reply)> done) {
    const RequestTarget target = SplitTarget(request.target);
    const bool read = request.method == "GET" || request.method == "HEAD";
    auto only = [&](std::string_view allowed) {
        Reply reply = ErrorReply(405, "this path takes " + std::string(allowed) + " only");
        reply.headers.emplace_back("Allow", std::string(allowed));
        return reply;
    };
    const RequestSource source = SourceOf(request.origin, request.host, allowedOrigins_);
    if (!allowedOrigins_.empty()) {
        done = AnsweringCors(source == RequestSource::kAllowedPage ? request.origin : std::nullopt, std::move(done));
    }
    if (!MayAct(source) && Changes(request.method)) {
        return done(ErrorReply(403,
                               "the request comes from another site's page: its Origin is neither this "
                               "host nor one that --allow-origin names"));
    }
    if (source == RequestSource::kAllowedPage && request.method == "OPTIONS") return done(Preflight(target.path));
    // Every database call below is made on the database's threads, which
    // answer a database that does not answer themselves.
    if (target.path == "/api/games") {
        if (request.method != "POST") return done(only("POST"));
        return Submit(request, target.query, std::move(done));
    }
    if (target.path == "/api/scores") return read ? Scores(target.query, std::move(done)) : done(only("GET, HEAD"));
    if (target.path == "/api/daily") return read ? Daily(std::move(done)) : done(only("GET, HEAD"));
    if (target.path == "/healthz") return read ? Health(std::move(done)) : done(only("GET, HEAD"));
    if (target.path == "/server.json") return done(read ? ServerFile() : only("GET, HEAD"));
    if (target.path.starts_with("/games/")) {
        return read ? GameRecording(target.path, std::move(done)) : done(only("GET, HEAD"));
    }
    if (live_ && (target.path == "/api/live" || target.path.starts_with("/api/live/"))) {
        return read ? done(live_(target.path)) : done(only("GET, HEAD"));
    }
    if (target.path.starts_with("/api/")) return done(ErrorReply(404, "no such endpoint"));
    return done(read ? PageFile(request, target.path) : only("GET, HEAD"));
}

void ScoreService::OnDatabase(std::function<Reply()> call, std::function<void(Reply)> done) {
    auto run = [call = std::move(call), done] {
        Reply reply;
        try {
            reply = call();
        } catch (const StoreUnavailable&) {
            reply = DatabaseUnavailable();
        } catch (const std::exception& failure) {
            LogLine(std::string("a database call failed: ") + failure.what());
            reply = ErrorReply(500, "the server failed to answer this request");
        }
        done(std::move(reply));
    };
    if (!database_.TryPost(std::move(run), [done] { done(DatabaseUnavailable()); })) {
        Reply reply = ErrorReply(503, "the database is busy with other requests; try again later");
        reply.headers.emplace_back("Retry-After", "1");
        done(std::move(reply));
    }
}

void ScoreService::Submit(const Request& request, std::string_view query, std::function<void(Reply)> done) {
    if (const std::optional<int> wait = submissions_.Take(request.client)) {
        Reply reply = ErrorReply(429, "too many submissions from this address; try again later");
        reply.headers.emplace_back("Retry-After", std::to_string(*wait));
        return done(std::move(reply));
    }
    const std::optional<std::string> name = QueryParameter(query, "name");
    if (!name) return done(ErrorReply(400, "the submission names no player (?name=...)"));
    PlayerNameCheck checked = CheckPlayerName(*name);
    if (!checked.refusal.empty()) return done(ErrorReply(400, checked.refusal));

    // The moment it came, which a day's table reads: not when its replay ended.
    const std::string received = UtcText("%Y-%m-%dT%H:%M:%SZ");
    std::optional<std::int64_t> continued;
    if (const std::optional<std::string> continues = QueryParameter(query, "continues")) {
        continued = RecordingNumber(*continues);
        if (!continued) {
            return done(ErrorReply(400, "bad continues \"" + EscapeToken(*continues) + "\" (the id of a recording)"));
        }
    }
    // The client's address goes with the job for its day's bound alone; it is never stored.
    auto replay = [this, name = std::move(checked.kept), client = request.client, received, done](std::string body) {
        auto job = [this, body = std::move(body), name, client, received, done]() mutable {
            try {
                ReplayThenStore(std::move(body), name, client, received, done);
            } catch (const std::exception& failure) {
                // One game's fault is that request's alone: the worker goes on.
                LogLine(std::string("a replay failed: ") + failure.what());
                done(ErrorReply(500, "the server failed while replaying this game"));
            } catch (...) {
                LogLine("a replay failed");
                done(ErrorReply(500, "the server failed while replaying this game"));
            }
        };
        if (!pool_.TryPost(std::move(job))) {
            Reply reply = ErrorReply(503, "the server is busy replaying other games; try again later");
            reply.headers.emplace_back("Retry-After", "1");
            done(std::move(reply));
        }
    };
    if (!continued) return replay(request.body);
    ContinueFrom(*continued, request.body, std::move(replay), done);
}

void ScoreService::ContinueFrom(std::int64_t continued, std::string lines, std::function<void(std::string)> replay,
                                const std::function<void(Reply)>& done) {
    auto run = [this, continued, lines = std::move(lines), replay = std::move(replay), done] {
        std::optional<std::string> session;
        try {
            session = store_.Recording(continued);
        } catch (const StoreUnavailable&) {
            return done(DatabaseUnavailable());
        } catch (const std::exception& failure) {
            LogLine(std::string("a database call failed: ") + failure.what());
            return done(ErrorReply(500, "the server failed to answer this request"));
        }
        if (!session) {
            return done(
                ErrorReply(404, "no recording " + std::to_string(continued) + " to continue; send the whole session"));
        }
        // The limit of a recording holds on the session it makes, not on the lines alone.
        if (session->size() + lines.size() > kLargestRecording) {
            return done(ErrorReply(413, "the session with its continuation passes 1 MiB"));
        }
        // The stored text reads to the keys and checks that the client sent, so
        // the client's lines after them go on from it exactly.
        session->append(lines);
        replay(std::move(*session));
    };
    if (!database_.TryPost(std::move(run), [done] { done(DatabaseUnavailable()); })) {
        Reply reply = ErrorReply(503, "the database is busy with other requests; try again later");
        reply.headers.emplace_back("Retry-After", "1");
        done(std::move(reply));
    }
}

void ScoreService::StoreLive(std::string recording, std::string name, std::string client,
                             std::function<void(Reply)> done) {
    const std::string received = UtcText("%Y-%m-%dT%H:%M:%SZ");
    auto job = [this, body = std::move(recording), name = std::move(name), client = std::move(client), received,
                done]() mutable {
        try {
            ReplayThenStore(std::move(body), name, client, received, done);
        } catch (const std::exception& failure) {
            LogLine(std::string("a live game's replay failed: ") + failure.what());
            done(ErrorReply(500, "the server failed while replaying this game"));
        }
    };
    if (!pool_.TryPost(std::move(job))) {
        done(ErrorReply(503, "the server is busy replaying other games; try again later"));
    }
}

void ScoreService::ReplayThenStore(std::string body, const std::string& name, const std::string& client,
                                   const std::string& received, const std::function<void(Reply)>& done) {
    const VerifiedGames verified = Verify(body, limits_);
    // The reader's messages already show every echoed token escaped and cut.
    if (!verified.error.empty()) return done(ErrorReply(400, verified.error));
    std::string stored = StoredRecording(body);
    const auto now = DailyStorage::Clock::now();
    if (!storage_.Reserve(client, stored.size(), now)) {
        Reply reply = ErrorReply(429, "this address may store " + std::to_string(storage_.BytesPerDay()) +
                                          " bytes of recordings a day (UTC), and this one does not fit in what "
                                          "is left of today's; try again tomorrow");
        reply.headers.emplace_back("Retry-After", std::to_string(DailyStorage::SecondsToNextDay(now)));
        return done(std::move(reply));
    }
    // Given back unless the store keeps it, also when the call is never made.
    auto claim = std::make_shared<StorageClaim>(storage_, client, stored.size(), now);
    auto submission = std::make_shared<Submission>(
        Submission{RecordingDigest(body), name, std::move(stored), received, verified.games});
    // The worker is free for the next replay while the database stores this one.
    OnDatabase(
        [this, submission, claim] {
            // The bar holds the comparison form of every barred name.
            const std::string key = PlayerNameComparisonForm(submission->name);
            if (store_.NameBarred(submission->name) || (key != submission->name && store_.NameBarred(key))) {
                return ErrorReply(403, "the name \"" + EscapeToken(submission->name) + "\" is barred from this table");
            }
            const SubmitOutcome outcome = store_.Submit(*submission);
            if (outcome.created) claim->Keep();
            Json games = Json::array();
            for (const StoredGame& game : outcome.games) games.push_back(GameJson(game));
            AddRanks(games, outcome.games, submission->submitted);
            Json answer{{"id", outcome.id}, {"games", games}};
            AddSession(answer, outcome, submission->recording);
            return JsonReply(outcome.created ? 201 : 200, answer);
        },
        done);
}

void ScoreService::AddRanks(Json& games, const std::vector<StoredGame>& kept, const std::string& received) {
    const std::string today = received.substr(0, 10);
    // No seed drawn for today yet: no game is on today's table.
    const std::optional<std::uint32_t> todaysSeed = store_.StoredDailySeed(today);
    // A session's games share a name or a few: each is looked up once.
    std::map<std::string, bool> barred;
    std::vector<std::size_t> ranked;  // the games on a table, in the table's order
    for (std::size_t i = 0; i < kept.size(); ++i) {
        auto [name, unseen] = barred.try_emplace(kept[i].name, false);
        if (unseen) name->second = store_.NameBarred(kept[i].name);
        // A barred name's games are on no table, so they have no place on one.
        if (name->second) {
            games[i]["rank"] = nullptr;
        } else {
            ranked.push_back(i);
        }
    }
    std::sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) {
        const StoredGame& x = kept[a];
        const StoredGame& y = kept[b];
        return std::tuple(x.result.speed, -static_cast<std::int64_t>(x.result.score), x.id, x.result.game) <
               std::tuple(y.result.speed, -static_cast<std::int64_t>(y.result.score), y.id, y.result.game);
    });
    // Each place from the one above it in the answer, so that the rows above
    // the answer's games are counted once, not once for each game.
    const auto place = [&](const char* field, const std::optional<std::string>& day, auto onTable) {
        const StoredGame* above = nullptr;
        std::int64_t aboveRank = 0;
        for (const std::size_t i : ranked) {
            if (!onTable(kept[i])) continue;
            if (above && above->result.speed != kept[i].result.speed) above = nullptr;
            const std::int64_t rank = above ? aboveRank + 1 + store_.RankedBetween(*above, kept[i], day)
                                            : 1 + store_.RankedBetween(kTableTop, kept[i], day);
            games[i][field] = rank;
            above = &kept[i];
            aboveRank = rank;
        }
    };
    place("rank", std::nullopt, [](const StoredGame&) { return true; });
    if (todaysSeed) place("rankToday", today, [&](const StoredGame& game) { return game.result.seed == *todaysSeed; });
}

void ScoreService::AddSession(Json& answer, const SubmitOutcome& outcome, const std::string& stored) {
    // The next game of the session goes on from the recording that holds
    // this session's text: the one made now, or one made of the same text.
    if (outcome.created || store_.Recording(outcome.id) == stored) answer["session"] = outcome.id;
}

Reply ScoreService::ServerFile() { return JsonReply(200, Json{{"server", true}}); }

void ScoreService::Scores(std::string_view query, std::function<void(Reply)> done) {
    const std::optional<std::string> speedText = QueryParameter(query, "speed");
    if (!speedText) return done(ErrorReply(400, "the scores need a speed (?speed=" NUV_DIFFICULTY_RANGE_TEXT ")"));
    const std::optional<int> speed = NumberIn(*speedText, Difficulty::kSlowest, Difficulty::kFastest);
    if (!speed)
        return done(ErrorReply(
            400, "bad speed \"" + EscapeToken(*speedText) + "\" (a whole number from " NUV_DIFFICULTY_RANGE_TEXT ")"));
    int limit = 10;
    if (const std::optional<std::string> limitText = QueryParameter(query, "limit")) {
        const std::optional<int> value = NumberIn(*limitText, 1, 100);
        if (!value)
            return done(
                ErrorReply(400, "bad limit \"" + EscapeToken(*limitText) + "\" (a whole number from 1 to 100)"));
        limit = *value;
    }
    const std::optional<std::string> day = QueryParameter(query, "day");
    if (day && !IsDay(*day)) return done(ErrorReply(400, "bad day \"" + EscapeToken(*day) + "\" (YYYY-MM-DD)"));

    OnDatabase(
        [this, speed = *speed, day, limit] {
            Json scores = Json::array();
            int rank = 0;
            for (const StoredGame& stored : store_.Best(speed, day, limit)) {
                Json entry = GameJson(stored);
                entry["rank"] = ++rank;
                entry["id"] = stored.id;
                entry["replay"] = "/games/" + std::to_string(stored.id) + ".txt";
                scores.push_back(std::move(entry));
            }
            return JsonReply(200, Json{{"scores", scores}});
        },
        std::move(done));
}

void ScoreService::GameRecording(std::string_view path, std::function<void(Reply)> done) {
    std::string_view name = path.substr(std::string_view("/games/").size());
    if (!name.ends_with(".txt")) return done(ErrorReply(404, "no such recording"));
    name.remove_suffix(4);
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (name.empty() || error != std::errc{} || end != name.data() + name.size() || id <= 0) {
        return done(ErrorReply(404, "no such recording"));
    }
    OnDatabase(
        [this, id] {
            const std::optional<std::string> recording = store_.Recording(id);
            if (!recording) return ErrorReply(404, "no such recording");
            Reply reply;
            reply.contentType = "text/plain; charset=utf-8";
            reply.body = *recording;
            return reply;
        },
        std::move(done));
}

void ScoreService::Daily(std::function<void(Reply)> done) {
    const std::string day = UtcText("%Y-%m-%d");
    std::optional<std::uint32_t> kept;
    {
        std::lock_guard lock(dailyMutex_);
        if (dailyDay_ == day) kept = dailySeed_;
    }
    if (kept) return done(JsonReply(200, Json{{"day", day}, {"seed", *kept}}));
    // Once a day: every server on the database reads the one seed stored for
    // the day, and keeps it.
    OnDatabase(
        [this, day] {
            std::random_device entropy;
            const std::uint32_t seed = store_.DailySeed(day, static_cast<std::uint32_t>(entropy()));
            {
                std::lock_guard lock(dailyMutex_);
                if (day >= dailyDay_) {
                    dailyDay_ = day;
                    dailySeed_ = seed;
                }
            }
            return JsonReply(200, Json{{"day", day}, {"seed", seed}});
        },
        std::move(done));
}

void ScoreService::Health(std::function<void(Reply)> done) {
    health_.Check([done = std::move(done)](const std::optional<std::string>& problem) {
        Reply reply;
        reply.contentType = "text/plain; charset=utf-8";
        if (!problem) {
            reply.body = "ok";
        } else {
            reply.status = 503;
            reply.body = "the database cannot be used: " + EscapeText(*problem) + "\n";
        }
        done(std::move(reply));
    });
}

Reply ScoreService::PageFile(const Request& request, std::string_view path) { return PageReply(web_, request, path); }

}  // namespace nuv::server
