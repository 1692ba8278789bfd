#include "server/live_hub.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <charconv>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <vector>

#include "base/message_text.h"
#include "server/player_name.h"
#include "server/request_origin.h"
#include "server/url_text.h"

namespace nuv::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using Json = nlohmann::ordered_json;
using Socket = websocket::stream<beast::tcp_stream>;

namespace {

std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// 128 random bits in hex: what only the player is sent, to resume with.
std::string NewToken() {
    std::random_device random;
    std::string token;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) token.push_back(kHex[random() % 16]);
    return token;
}

std::optional<std::int64_t> WholeNumberAt(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// The word after `key ` in a check line ("... level 3 score 410 ..."), as a number.
std::optional<std::int64_t> CheckField(std::string_view line, std::string_view key) {
    const std::string needle = " " + std::string(key) + " ";
    const std::size_t at = line.find(needle);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = line.substr(at + needle.size());
    return WholeNumberAt(rest.substr(0, rest.find(' ')));
}

// A mark, which no recording holds: "!clock MS" or "!state playing|paused|help MS".
bool IsMark(std::string_view line) {
    if (line.starts_with("!clock ")) return WholeNumberAt(line.substr(7)).has_value();
    for (std::string_view state : {"!state playing ", "!state paused ", "!state help "}) {
        if (line.starts_with(state)) return WholeNumberAt(line.substr(state.size())).has_value();
    }
    return false;
}

bool HasControlByte(std::string_view line) {
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return true;
    }
    return false;
}

}  // namespace

class LiveStream;
class WatcherStream;
class PlayerStream;

struct LiveGame {
    std::uint64_t id = 0;
    std::string name;    // as the table keeps it
    std::string client;  // the address it counts against; never stored
    std::string start;
    std::string token;
    int speed = 0;  // 0 until a line says it
    std::int64_t level = 1;
    std::int64_t score = 0;
    std::vector<std::string> messages;
    std::size_t bytes = 0;
    std::string recording;  // the recording lines so far, each with its newline
    std::optional<std::string> ended;
    std::uint64_t generation = 0;  // of the player's streams: a resume makes a new one
    std::weak_ptr<PlayerStream> player;
    std::vector<std::weak_ptr<WatcherStream>> watchers;
};

struct LiveHub::State {
    State(LiveOptions o, RateLimiter& r, StoreLiveGame s) : options(o), submissions(r), store(std::move(s)) {}
    LiveOptions options;
    RateLimiter& submissions;
    StoreLiveGame store;
    std::vector<std::string> origins;
    std::mutex mutex;  // over everything below and every game's fields
    bool stopping = false;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<LiveGame>> games;
    std::map<std::string, std::uint64_t> byToken;
    std::map<std::string, int> gamesByAddress;
    std::map<std::string, int> watchersByAddress;
    int watchers = 0;
    std::vector<std::weak_ptr<LiveStream>> streams;
    std::vector<std::weak_ptr<net::steady_timer>> timers;

    // Under the lock: the game is no longer live; its watchers are told.
    std::vector<std::shared_ptr<WatcherStream>> EndLocked(LiveGame& game, std::string why);
    void End(const std::shared_ptr<LiveGame>& game, std::string why);
};

// What every stream is: a WebSocket on one connection, kept with the HTTP
// connection's count, writing one message at a time.
class LiveStream : public std::enable_shared_from_this<LiveStream> {
public:
    LiveStream(beast::tcp_stream stream, std::shared_ptr<LiveHub::State> hub, std::shared_ptr<void> keep)
        : socket_(std::move(stream)), hub_(std::move(hub)), keep_(std::move(keep)) {}
    virtual ~LiveStream() = default;

    // Closes the connection at once, from any thread.
    void Shut() {
        net::dispatch(socket_.get_executor(), [self = shared_from_this()] {
            beast::error_code ignored;
            beast::get_lowest_layer(self->socket_).socket().shutdown(net::socket_base::shutdown_both, ignored);
            beast::get_lowest_layer(self->socket_).close();
        });
    }

protected:
    void Accept(http::request<http::string_body> message) {
        beast::get_lowest_layer(socket_).expires_never();
        websocket::stream_base::timeout timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeout.idle_timeout = std::chrono::seconds(30);
        timeout.keep_alive_pings = true;
        socket_.set_option(timeout);
        socket_.read_message_max(kLargestLiveMessage);
        socket_.text(true);
        auto request = std::make_shared<http::request<http::string_body>>(std::move(message));
        socket_.async_accept(*request, [self = shared_from_this(), request](beast::error_code error) {
            if (error) return self->Broken(error);
            self->Accepted();
        });
    }

    virtual void Accepted() = 0;
    virtual void Broken(beast::error_code error) = 0;

    Socket socket_;
    std::shared_ptr<LiveHub::State> hub_;
    std::shared_ptr<void> keep_;
    beast::flat_buffer buffer_;
};

class WatcherStream : public LiveStream {
public:
    WatcherStream(beast::tcp_stream stream, std::shared_ptr<LiveHub::State> hub, std::shared_ptr<void> keep,
                  std::shared_ptr<LiveGame> game, std::string client)
        : LiveStream(std::move(stream), std::move(hub), std::move(keep)),
          game_(std::move(game)),
          client_(std::move(client)) {}

    ~WatcherStream() override {
        std::lock_guard lock(hub_->mutex);
        --hub_->watchers;
        auto count = hub_->watchersByAddress.find(client_);
        if (count != hub_->watchersByAddress.end() && --count->second == 0) hub_->watchersByAddress.erase(count);
    }

    void Begin(http::request<http::string_body> message) {
        beast::error_code ignored;
        beast::get_lowest_layer(socket_).socket().set_option(net::socket_base::send_buffer_size(kWatcherSendBuffer),
                                                             ignored);
        Accept(std::move(message));
    }

    // From any thread: the game has more to send, or has ended.
    void Notify() {
        net::post(socket_.get_executor(),
                  [self = std::static_pointer_cast<WatcherStream>(shared_from_this())] { self->Pump(); });
    }

private:
    void Accepted() override {
        Json head;
        {
            std::lock_guard lock(hub_->mutex);
            joinedAt_ = game_->messages.size();
            head = Json{{"live", game_->id},
                        {"name", game_->name},
                        {"speed", game_->speed ? Json(game_->speed) : Json(nullptr)},
                        {"start", game_->start},
                        {"held", joinedAt_}};
        }
        Write(Dump(head));
        // A watcher only reads: anything it sends ends its stream.
        socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code, std::size_t) { self->Shut(); });
    }

    void Broken(beast::error_code) override {}

    void Write(std::string text) {
        writing_ = true;
        auto message = std::make_shared<std::string>(std::move(text));
        socket_.async_write(net::buffer(*message), [self = std::static_pointer_cast<WatcherStream>(shared_from_this()),
                                                    message](beast::error_code error, std::size_t) {
            self->writing_ = false;
            if (error) return self->Shut();
            if (self->closing_) return;
            self->Pump();
        });
    }

    // Sends the next message the game holds, or its end; or drops a watcher
    // that fell too far behind. Only ever on the stream's own strand.
    void Pump() {
        if (closing_) return;
        std::optional<std::string> next;
        std::optional<std::string> ended;
        bool behind = false;
        {
            std::lock_guard lock(hub_->mutex);
            if (sent_ >= joinedAt_ && game_->bytes - sentBytes_ > kMostBehind) behind = true;
            if (sent_ < game_->messages.size()) {
                next = game_->messages[sent_];
            } else if (game_->ended) {
                ended = game_->ended;
            }
        }
        if (behind) {
            closing_ = true;
            return Shut();
        }
        if (writing_ || !accepted_()) return;
        if (next) {
            ++sent_;
            sentBytes_ += next->size() + 1;
            return Write(std::move(*next));
        }
        if (ended) {
            closing_ = true;
            writing_ = true;
            auto text = std::make_shared<std::string>(Dump(Json{{"ended", *ended}}));
            socket_.async_write(net::buffer(*text), [self = shared_from_this(), text](beast::error_code error,
                                                                                      std::size_t) {
                if (error) return self->Shut();
                auto* raw = static_cast<WatcherStream*>(self.get());
                raw->socket_.async_close(websocket::close_code::normal, [self](beast::error_code) { self->Shut(); });
            });
        }
    }

    bool accepted_() const { return socket_.is_open(); }

    std::shared_ptr<LiveGame> game_;
    std::string client_;
    std::size_t joinedAt_ = 0;
    std::size_t sent_ = 0;
    std::size_t sentBytes_ = 0;
    bool writing_ = false;
    bool closing_ = false;
};

class PlayerStream : public LiveStream {
public:
    PlayerStream(beast::tcp_stream stream, std::shared_ptr<LiveHub::State> hub, std::shared_ptr<void> keep,
                 std::shared_ptr<LiveGame> game, std::uint64_t generation)
        : LiveStream(std::move(stream), std::move(hub), std::move(keep)),
          game_(std::move(game)),
          generation_(generation) {}

    void Begin(http::request<http::string_body> message) { Accept(std::move(message)); }

    // From any thread: a message for the player, in its turn.
    void Send(std::string text, bool last = false) {
        net::post(socket_.get_executor(), [self = std::static_pointer_cast<PlayerStream>(shared_from_this()),
                                           text = std::move(text), last]() mutable {
            self->outbox_.emplace_back(std::move(text), last);
            self->Flush();
        });
    }

private:
    void Accepted() override {
        Json first;
        {
            std::lock_guard lock(hub_->mutex);
            first = Json{{"live", game_->id},
                         {"token", game_->token},
                         {"held", game_->messages.size()},
                         {"watch", "/api/live/" + std::to_string(game_->id) + "/watch"}};
        }
        outbox_.emplace_back(Dump(first), false);
        Flush();
        Read();
    }

    void Read() {
        socket_.async_read(buffer_, [self = std::static_pointer_cast<PlayerStream>(shared_from_this())](
                                        beast::error_code error, std::size_t) { self->OnMessage(error); });
    }

    void OnMessage(beast::error_code error) {
        if (error == websocket::error::message_too_big) {
            return Refuse(websocket::close_code::too_big, "a message of the stream is longer than 4096 bytes");
        }
        if (error) return Broken(error);
        std::string line = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        if (!socket_.got_text()) return Refuse(websocket::close_code::policy_error, "the stream takes text only");
        const Taken taken = Take(line);
        if (!taken.error.empty())
            return Refuse(taken.tooLarge ? websocket::close_code::too_big : websocket::close_code::policy_error,
                          taken.error);
        ackDue_ = true;
        Flush();
        if (taken.final) StoreFinished(taken.recording);
        Read();
    }

    struct Taken {
        std::string error;
        bool tooLarge = false;
        bool final = false;
        std::string recording;  // the recording so far, for a final
    };

    // One message of the player's, held once for every watcher.
    Taken Take(const std::string& line) {
        Taken taken;
        std::vector<std::shared_ptr<WatcherStream>> watchers;
        {
            std::lock_guard lock(hub_->mutex);
            if (game_->ended || game_->generation != generation_) return {"the live game has ended", false, false, {}};
            const std::string at = "message " + std::to_string(game_->messages.size() + 1) + ": ";
            if (HasControlByte(line)) return {at + "a control byte, which no recording line holds", false, false, {}};
            if (game_->bytes + line.size() + 1 > kLargestLiveGame) {
                return {"the live game is larger than 1 MiB", true, false, {}};
            }
            if (line.starts_with("!")) {
                if (!IsMark(line)) return {at + "not a mark of the game's clock or state", false, false, {}};
            } else {
                game_->recording += line + "\n";
                if (line.starts_with("# speed ")) {
                    if (auto speed = WholeNumberAt(line.substr(8)); speed && *speed >= 1 && *speed <= 5) {
                        game_->speed = static_cast<int>(*speed);
                    }
                } else if (line.starts_with("# check ")) {
                    if (auto level = CheckField(line, "level")) game_->level = *level;
                    if (auto score = CheckField(line, "score")) game_->score = *score;
                    if (auto speed = CheckField(line, "difficulty")) game_->speed = static_cast<int>(*speed);
                    if (line.starts_with("# check final ")) {
                        taken.final = true;
                        taken.recording = game_->recording;
                    }
                } else if (!line.starts_with("#")) {
                    // A key line's time ("MS" or "MS:QUERY"): the game's clock may run ten hours.
                    const std::string_view text = line;
                    if (auto time = WholeNumberAt(text.substr(0, text.find_first_of(" :")));
                        time && *time > VerifyLimits{}.maxPlayMs) {
                        return {"the live game passes the server's limit of play (ten hours of the game's clock)",
                                false,
                                false,
                                {}};
                    }
                }
            }
            game_->bytes += line.size() + 1;
            game_->messages.push_back(line);
            for (auto& weak : game_->watchers) {
                if (auto watcher = weak.lock()) watchers.push_back(std::move(watcher));
            }
        }
        for (const auto& watcher : watchers) watcher->Notify();
        return taken;
    }

    // A game reached its final score: kept as a submission keeps it.
    void StoreFinished(std::string recording) {
        std::string name;
        std::string client;
        {
            std::lock_guard lock(hub_->mutex);
            name = game_->name;
            client = game_->client;
        }
        hub_->store(std::move(recording), name, client,
                    [self = std::static_pointer_cast<PlayerStream>(shared_from_this())](Reply reply) {
                        std::string body = reply.body;
                        while (!body.empty() && body.back() == '\n') body.pop_back();
                        const bool refused = reply.status >= 400 && reply.status < 500;
                        if (refused) {
                            std::string why = "the live game is refused";
                            try {
                                why = Json::parse(body).at("error").get<std::string>();
                            } catch (const std::exception&) {
                            }
                            self->hub_->End(self->game_, why);
                        }
                        self->Send(std::move(body), refused);
                    });
    }

    // Ends the stream with its reason, and the game with it.
    void Refuse(websocket::close_code code, const std::string& why) {
        hub_->End(game_, why);
        closeCode_ = code;
        outbox_.emplace_back(Dump(Json{{"error", why}}), true);
        Flush();
    }

    void Flush() {
        if (writing_ || closed_) return;
        std::string text;
        bool last = false;
        if (!outbox_.empty()) {
            std::tie(text, last) = std::move(outbox_.front());
            outbox_.pop_front();
        } else if (ackDue_) {
            ackDue_ = false;
            std::lock_guard lock(hub_->mutex);
            text = Dump(Json{{"held", game_->messages.size()}});
        } else {
            return;
        }
        writing_ = true;
        auto message = std::make_shared<std::string>(std::move(text));
        socket_.async_write(net::buffer(*message), [self = std::static_pointer_cast<PlayerStream>(shared_from_this()),
                                                    message, last](beast::error_code error, std::size_t) {
            self->writing_ = false;
            if (error) return self->Shut();
            if (last) {
                self->closed_ = true;
                return self->socket_.async_close(websocket::close_reason(self->closeCode_),
                                                 [self](beast::error_code) { self->Shut(); });
            }
            self->Flush();
        });
    }

    // The stream ended: by the player's close, the game ends; by a break,
    // it stays live for the grace time, for a resume.
    void Broken(beast::error_code error) override {
        if (closed_) return;
        closed_ = true;
        if (error == websocket::error::closed) return hub_->End(game_, "the player ended the game");
        auto timer = std::make_shared<net::steady_timer>(socket_.get_executor(), hub_->options.grace);
        {
            std::lock_guard lock(hub_->mutex);
            if (hub_->stopping) return;
            hub_->timers.push_back(timer);
        }
        timer->async_wait([hub = hub_, game = game_, generation = generation_, timer](beast::error_code waited) {
            if (waited) return;
            bool gone = false;
            {
                std::lock_guard lock(hub->mutex);
                gone = game->generation == generation;
            }
            if (gone) hub->End(game, "the player left");
        });
    }

    std::shared_ptr<LiveGame> game_;
    std::uint64_t generation_;
    std::deque<std::pair<std::string, bool>> outbox_;  // each message, and whether the stream closes after it
    bool ackDue_ = false;
    bool writing_ = false;
    bool closed_ = false;
    websocket::close_code closeCode_ = websocket::close_code::policy_error;
};

std::vector<std::shared_ptr<WatcherStream>> LiveHub::State::EndLocked(LiveGame& game, std::string why) {
    std::vector<std::shared_ptr<WatcherStream>> told;
    if (game.ended) return told;
    game.ended = std::move(why);
    games.erase(game.id);
    byToken.erase(game.token);
    auto count = gamesByAddress.find(game.client);
    if (count != gamesByAddress.end() && --count->second == 0) gamesByAddress.erase(count);
    for (auto& weak : game.watchers) {
        if (auto watcher = weak.lock()) told.push_back(std::move(watcher));
    }
    return told;
}

void LiveHub::State::End(const std::shared_ptr<LiveGame>& game, std::string why) {
    std::vector<std::shared_ptr<WatcherStream>> told;
    {
        std::lock_guard lock(mutex);
        told = EndLocked(*game, std::move(why));
    }
    for (const auto& watcher : told) watcher->Notify();
}

LiveHub::LiveHub(LiveOptions options, RateLimiter& submissions, StoreLiveGame store)
    : state_(std::make_shared<State>(options, submissions, std::move(store))) {}

LiveHub::~LiveHub() = default;

void LiveHub::AllowOrigins(std::vector<std::string> origins) { state_->origins = std::move(origins); }

std::optional<Reply> LiveHub::Upgrade(beast::tcp_stream& stream, http::request<http::string_body>& message,
                                      const Request& request, std::shared_ptr<void> keep) {
    auto refuse = [](Reply reply) { return std::optional<Reply>(std::move(reply)); };
    State& hub = *state_;
    const RequestTarget target = SplitTarget(request.target);
    if (!MayAct(SourceOf(request.origin, request.host, hub.origins))) {
        return refuse(ErrorReply(403,
                                 "the request comes from another site's page: its Origin is neither this "
                                 "host nor one that --allow-origin names"));
    }
    const std::string_view path = target.path;
    if (path == "/api/live/play") {
        std::shared_ptr<LiveGame> game;
        std::shared_ptr<PlayerStream> old;
        if (const std::optional<std::string> token = QueryParameter(target.query, "resume")) {
            std::lock_guard lock(hub.mutex);
            const auto found = hub.byToken.find(*token);
            if (found == hub.byToken.end()) return refuse(ErrorReply(404, "no live game has this token"));
            game = hub.games.at(found->second);
            old = game->player.lock();
            ++game->generation;
        } else {
            const std::optional<std::string> name = QueryParameter(target.query, "name");
            if (!name) return refuse(ErrorReply(400, "the live game names no player (?name=...)"));
            if (const std::optional<int> wait = hub.submissions.Take(request.client)) {
                Reply reply = ErrorReply(429, "too many submissions from this address; try again later");
                reply.headers.emplace_back("Retry-After", std::to_string(*wait));
                return refuse(std::move(reply));
            }
            PlayerNameCheck checked = CheckPlayerName(*name);
            if (!checked.refusal.empty()) return refuse(ErrorReply(400, checked.refusal));
            std::lock_guard lock(hub.mutex);
            int& fromAddress = hub.gamesByAddress[request.client];
            if (hub.stopping || hub.games.size() >= static_cast<std::size_t>(hub.options.gamesPerServer) ||
                fromAddress >= hub.options.gamesPerAddress) {
                if (fromAddress == 0) hub.gamesByAddress.erase(request.client);
                return refuse(ErrorReply(503, "this server holds as many live games as it may; try again later"));
            }
            ++fromAddress;
            game = std::make_shared<LiveGame>();
            game->id = hub.nextId++;
            game->name = std::move(checked.kept);
            game->client = request.client;
            game->start = UtcNow();
            game->token = NewToken();
            hub.games[game->id] = game;
            hub.byToken[game->token] = game->id;
        }
        std::shared_ptr<PlayerStream> player;
        {
            std::lock_guard lock(hub.mutex);
            player = std::make_shared<PlayerStream>(std::move(stream), state_, std::move(keep), game, game->generation);
            game->player = player;
            std::erase_if(hub.streams, [](const auto& weak) { return weak.expired(); });
            hub.streams.push_back(player);
        }
        if (old) old->Shut();
        player->Begin(std::move(message));
        return std::nullopt;
    }
    constexpr std::string_view kPrefix = "/api/live/";
    constexpr std::string_view kWatch = "/watch";
    if (path.starts_with(kPrefix) && path.ends_with(kWatch) && path.size() > kPrefix.size() + kWatch.size()) {
        const auto id = WholeNumberAt(path.substr(kPrefix.size(), path.size() - kPrefix.size() - kWatch.size()));
        std::lock_guard lock(hub.mutex);
        const auto found = id ? hub.games.find(static_cast<std::uint64_t>(*id)) : hub.games.end();
        if (found == hub.games.end()) return refuse(ErrorReply(404, "no live game has this id"));
        const std::shared_ptr<LiveGame>& game = found->second;
        std::size_t ofGame = 0;
        for (const auto& weak : game->watchers) ofGame += weak.expired() ? 0 : 1;
        int& fromAddress = hub.watchersByAddress[request.client];
        if (hub.stopping || hub.watchers >= hub.options.watchersPerServer ||
            ofGame >= static_cast<std::size_t>(hub.options.watchersPerGame) ||
            fromAddress >= hub.options.watchersPerAddress) {
            if (fromAddress == 0) hub.watchersByAddress.erase(request.client);
            return refuse(ErrorReply(503, "this game has as many watchers as it may here; try again later"));
        }
        ++fromAddress;
        ++hub.watchers;
        auto watcher =
            std::make_shared<WatcherStream>(std::move(stream), state_, std::move(keep), game, request.client);
        std::erase_if(game->watchers, [](const auto& weak) { return weak.expired(); });
        game->watchers.push_back(watcher);
        std::erase_if(hub.streams, [](const auto& weak) { return weak.expired(); });
        hub.streams.push_back(watcher);
        watcher->Begin(std::move(message));
        return std::nullopt;
    }
    return refuse(ErrorReply(404, "no such endpoint"));
}

Reply LiveHub::Answer(std::string_view path) {
    if (path != "/api/live") {
        return ErrorReply(path.starts_with("/api/live/") ? 400 : 404, path.starts_with("/api/live/")
                                                                          ? "this path takes a WebSocket stream only"
                                                                          : "no such endpoint");
    }
    Json live = Json::array();
    {
        std::lock_guard lock(state_->mutex);
        for (auto game = state_->games.rbegin(); game != state_->games.rend() && live.size() < 100; ++game) {
            const LiveGame& g = *game->second;
            std::size_t watchers = 0;
            for (const auto& weak : g.watchers) watchers += weak.expired() ? 0 : 1;
            live.push_back(Json{{"id", g.id},
                                {"name", g.name},
                                {"speed", g.speed ? Json(g.speed) : Json(nullptr)},
                                {"level", g.level},
                                {"score", g.score},
                                {"watchers", watchers},
                                {"start", g.start},
                                {"watch", "/api/live/" + std::to_string(g.id) + "/watch"}});
        }
    }
    Reply reply;
    reply.body = Dump(Json{{"live", live}}) + "\n";
    return reply;
}

void LiveHub::Stop() {
    std::vector<std::shared_ptr<LiveStream>> open;
    std::vector<std::shared_ptr<net::steady_timer>> timers;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        for (auto& weak : state_->streams) {
            if (auto stream = weak.lock()) open.push_back(std::move(stream));
        }
        for (auto& weak : state_->timers) {
            if (auto timer = weak.lock()) timers.push_back(std::move(timer));
        }
    }
    for (const auto& stream : open) stream->Shut();
    for (const auto& timer : timers) net::post(timer->get_executor(), [timer] { timer->cancel(); });
}

}  // namespace nuv::server
