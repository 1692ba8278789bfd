#include "server/http_server.h"

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/live_hub.h"

namespace nuv::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr std::uint32_t kLargestHeader = 16 * 1024;
// After a refusal that leaves a body unread, what is still sent is read and
// dropped for this long, so that the client sees the answer rather than a reset.
constexpr std::chrono::seconds kLingerTime{2};

// The parser's findings that make a request malformed: each is answered 400
// and the connection closed, since what follows it cannot be framed.
constexpr http::error kMalformed[] = {
    http::error::bad_line_ending,    http::error::bad_method,
    http::error::bad_target,         http::error::bad_version,
    http::error::bad_field,          http::error::bad_value,
    http::error::bad_content_length, http::error::bad_transfer_encoding,
    http::error::bad_chunk,          http::error::bad_chunk_extension,
    http::error::bad_obs_fold,
};

bool Malformed(const beast::error_code& error) {
    for (const http::error fault : kMalformed) {
        if (error == fault) return true;
    }
    return false;
}

// What no parser error says but still leaves a request without one sure
// framing or meaning: a version other than 1.0 and 1.1, or a length given
// twice, even twice the same (a proxy in front may have read the other one).
std::optional<std::string> Unframed(const http::request<http::string_body>& request) {
    if (request.version() != 10 && request.version() != 11) return "the request's HTTP version is not 1.0 or 1.1";
    const auto [first, last] = request.equal_range(http::field::content_length);
    if (first != last && (std::next(first) != last || first->value().find(',') != beast::string_view::npos)) {
        return "the request's Content-Length is given more than once";
    }
    return std::nullopt;
}

class Session;

// What the connections share: the service, the options, and the open
// connections, so that stopping can close the idle ones, with their count by
// client address.
struct Shared {
    Shared(ScoreService& s, const HttpOptions& o) : service(s), options(o) {}
    ScoreService& service;
    HttpOptions options;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::map<std::uint64_t, std::weak_ptr<Session>> sessions;
    std::uint64_t nextSession = 0;
    std::map<net::ip::address, int> byAddress;  // of the connections that count against the cap
    LiveHub* live = nullptr;                    // the live streams, when served
};

class Session : public std::enable_shared_from_this<Session> {
public:
    // `counted`: the client address that the connection counts against, if any.
    Session(tcp::socket socket, Shared& shared, std::optional<net::ip::address> counted)
        : stream_(std::move(socket)), shared_(shared), counted_(std::move(counted)) {}

    void Start() {
        {
            std::lock_guard lock(shared_.mutex);
            id_ = shared_.nextSession++;
            shared_.sessions[id_] = weak_from_this();
        }
        net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::ReadHeader, shared_from_this()));
    }

    ~Session() {
        std::lock_guard lock(shared_.mutex);
        shared_.sessions.erase(id_);
        if (counted_) {
            const auto count = shared_.byAddress.find(*counted_);
            if (count != shared_.byAddress.end() && --count->second == 0) shared_.byAddress.erase(count);
        }
    }

    // From the stop: a connection waiting for its next request is closed.
    void StopIfIdle() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            if (self->idle_ && self->buffer_.size() == 0) {
                beast::error_code ignored;
                self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
                self->stream_.socket().close(ignored);
            }
        });
    }

private:
    void ReadHeader() {
        if (shared_.stopping) return Close();
        parser_.emplace();
        parser_->header_limit(kLargestHeader);
        parser_->body_limit(kLargestRecording);
        idle_ = true;
        stream_.expires_after(shared_.options.headerTimeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
    }

    void OnHeader(beast::error_code error, std::size_t) {
        idle_ = false;
        if (error == http::error::body_limit) return Refuse(TooLarge());
        if (error == http::error::header_limit) return Refuse(ErrorReply(431, "the request's header is too large"));
        if (Malformed(error)) return Refuse(BadRequest("the request is malformed: " + error.message()));
        if (error) return Close();
        const auto& request = parser_->get();
        if (auto why = Unframed(request)) return Refuse(BadRequest(*why));
        if (beast::iequals(request[http::field::expect], "100-continue")) {
            auto proceed = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            return http::async_write(stream_, *proceed,
                                     [self = shared_from_this(), proceed](beast::error_code e, std::size_t) {
                                         if (e) return self->Close();
                                         self->ReadBody();
                                     });
        }
        ReadBody();
    }

    void ReadBody() {
        stream_.expires_after(shared_.options.bodyTimeout);
        http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::OnBody, shared_from_this()));
    }

    void OnBody(beast::error_code error, std::size_t) {
        if (error == http::error::body_limit) return Refuse(TooLarge());
        if (Malformed(error)) return Refuse(BadRequest("the request is malformed: " + error.message()));
        if (error) return Close();
        stream_.expires_never();
        auto& message = parser_->get();
        keepAlive_ = message.keep_alive();
        head_ = message.method() == http::verb::head;
        Request request{std::string(message.method_string()), std::string(message.target()), std::move(message.body()),
                        Client(message)};
        request.origin = Origin(message);
        request.host = std::string(message[http::field::host]);
        ReadPageFields(message, request);
        if (shared_.live && beast::websocket::is_upgrade(message)) return Upgrade(request);
        shared_.service.Handle(
            request, [self = shared_from_this(), work = net::make_work_guard(stream_.get_executor())](Reply reply) {
                net::dispatch(self->stream_.get_executor(),
                              [self, reply = std::move(reply)]() mutable { self->Write(std::move(reply), false); });
            });
    }

    // A live stream: the hub takes the connection over, or refuses it with an
    // answer after which the connection closes. The stream holds this
    // session, so that its connection is counted while it lives.
    void Upgrade(const Request& request) {
        http::request<http::string_body> message = parser_->release();
        std::optional<Reply> refused = shared_.live->Upgrade(stream_, message, request, shared_from_this());
        if (refused) return Refuse(std::move(*refused));
    }

    // Each field's lines joined with commas, as a list field's lines mean.
    static void ReadPageFields(const http::request<http::string_body>& message, Request& request) {
        auto joined = [&](http::field name) {
            std::optional<std::string> value;
            const auto [first, last] = message.equal_range(name);
            for (auto line = first; line != last; ++line) {
                value = value ? *value + ", " : std::string();
                value->append(line->value().data(), line->value().size());
            }
            return value;
        };
        request.acceptEncoding = joined(http::field::accept_encoding);
        request.ifNoneMatch = joined(http::field::if_none_match).value_or("");
        request.ifModifiedSince = joined(http::field::if_modified_since).value_or("");
    }

    static Reply TooLarge() { return ErrorReply(413, "the recording is larger than 1 MiB"); }

    // A 400 that closes the connection; the parser's own words name its faults
    // ("bad Content-Length"), fixed texts that echo nothing the client sent.
    Reply BadRequest(const std::string& why) {
        head_ = false;  // it may still say so from the connection's last request
        return ErrorReply(400, why);
    }

    // Answers, then closes the connection without reading what is left.
    void Refuse(Reply reply) {
        keepAlive_ = false;
        Write(std::move(reply), true);
    }

    std::string Client(const http::request<http::string_body>& message) {
        beast::error_code error;
        const tcp::endpoint peer = stream_.socket().remote_endpoint(error);
        if (error) return std::string();
        std::vector<std::string_view> lines;
        const auto [first, last] = message.equal_range("X-Forwarded-For");
        for (auto line = first; line != last; ++line) lines.emplace_back(line->value().data(), line->value().size());
        return ForwardedClient(shared_.options.trustedProxies, peer.address(), lines);
    }

    // Every Origin line, joined, so that a request with two is no one origin.
    static std::optional<std::string> Origin(const http::request<http::string_body>& message) {
        std::optional<std::string> origin;
        const auto [first, last] = message.equal_range(http::field::origin);
        for (auto line = first; line != last; ++line) {
            if (origin) {
                origin->append(", ");
            } else {
                origin.emplace();
            }
            origin->append(line->value().data(), line->value().size());
        }
        return origin;
    }

    void Write(Reply reply, bool linger) {
        if (shared_.stopping) keepAlive_ = false;
        stream_.expires_after(shared_.options.bodyTimeout);
        const auto status = static_cast<http::status>(reply.status);
        if (reply.file) {
            http::file_body::value_type file;
            beast::error_code error;
            file.open(reply.file->c_str(), beast::file_mode::scan, error);
            if (error) return Write(ErrorReply(404, "not found"), linger);
            // A HEAD answer carries the file's length and no body; a file body
            // that is not open cannot even be serialised for its header.
            if (head_) {
                auto response = std::make_shared<http::response<http::string_body>>(status, 11);
                response->content_length(file.size());
                return Send(response, reply, linger);
            }
            auto response = std::make_shared<http::response<http::file_body>>(status, 11);
            response->content_length(file.size());
            response->body() = std::move(file);
            return Send(response, reply, linger);
        }
        auto response = std::make_shared<http::response<http::string_body>>(status, 11);
        const std::size_t length = reply.body.size();
        if (!head_) response->body() = std::move(reply.body);
        // A 304 has no body, and its length would be the withheld file's.
        if (status != http::status::not_modified) response->content_length(length);
        Send(response, reply, linger);
    }

    template <typename Response>
    void Send(const std::shared_ptr<Response>& response, const Reply& reply, bool linger) {
        if (!reply.contentType.empty()) response->set(http::field::content_type, reply.contentType);
        response->set("X-Content-Type-Options", "nosniff");
        response->set(http::field::cache_control, "no-store");
        for (const auto& [name, value] : reply.headers) response->set(name, value);
        response->keep_alive(keepAlive_);
        if (head_) {
            auto serializer = std::make_shared<http::response_serializer<typename Response::body_type>>(*response);
            return http::async_write_header(
                stream_, *serializer,
                [self = shared_from_this(), response, serializer, linger](beast::error_code error, std::size_t) {
                    self->AfterWrite(error, linger);
                });
        }
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response, linger](beast::error_code error, std::size_t) {
                              self->AfterWrite(error, linger);
                          });
    }

    void AfterWrite(beast::error_code error, bool linger) {
        if (error) return Close();
        if (linger) return Linger();
        if (!keepAlive_) return Close();
        ReadHeader();
    }

    void Linger() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kLingerTime);
        scratch_.resize(64 * 1024);
        DropRest();
    }

    void DropRest() {
        stream_.async_read_some(net::buffer(scratch_),
                                [self = shared_from_this()](beast::error_code error, std::size_t) {
                                    if (error) return self->Close();
                                    self->DropRest();
                                });
    }

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    Shared& shared_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::vector<char> scratch_;
    std::optional<net::ip::address> counted_;
    std::uint64_t id_ = 0;
    bool idle_ = false;
    bool keepAlive_ = true;
    bool head_ = false;
};

}  // namespace

struct HttpServer::State {
    State(const HttpOptions& options, ScoreService& service)
        : shared(service, options), io(options.threads), acceptor(net::make_strand(io)), signals(io, SIGINT, SIGTERM) {}

    void Accept() {
        acceptor.async_accept(net::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
            if (shared.stopping) return;
            Admission admitted;
            if (!error) admitted = Admit(socket);
            if (!error && !admitted.open) {
                beast::error_code ignored;
                socket.close(ignored);
            } else if (!error) {
                // Each answer is written whole at once; waiting to coalesce its
                // last segment with more would only stall a kept-alive client
                // until its delayed acknowledgement.
                beast::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<Session>(std::move(socket), shared, std::move(admitted.counted))->Start();
            }
            Accept();
        });
    }

    struct Admission {
        bool open = false;
        std::optional<net::ip::address> counted;  // the address it counts against; none for a trusted proxy
    };

    // Whether a connection just accepted stays open: not when the server or
    // its client's address has all the connections it may have. Its count is
    // taken here, before the connection reads a byte, so that a client's slow
    // requests hold its share for as long as they are open.
    Admission Admit(const tcp::socket& socket) {
        beast::error_code error;
        const tcp::endpoint peer = socket.remote_endpoint(error);
        if (error) return {};
        const net::ip::address address = Unmapped(peer.address());
        const bool trusted = IsTrustedProxy(shared.options.trustedProxies, address);
        std::lock_guard lock(shared.mutex);
        if (shared.sessions.size() >= static_cast<std::size_t>(shared.options.connections)) return {};
        if (trusted) return {true, std::nullopt};
        const auto [count, added] = shared.byAddress.try_emplace(address, 0);
        if (count->second >= shared.options.connectionsPerAddress) return {};
        ++count->second;
        return {true, address};
    }

    void Stop() {
        shared.stopping = true;
        if (shared.live) shared.live->Stop();
        net::dispatch(acceptor.get_executor(), [this] {
            beast::error_code ignored;
            acceptor.close(ignored);
        });
        std::vector<std::shared_ptr<Session>> open;
        {
            std::lock_guard lock(shared.mutex);
            for (auto& [id, weak] : shared.sessions) {
                if (auto session = weak.lock()) open.push_back(std::move(session));
            }
        }
        for (const auto& session : open) session->StopIfIdle();
    }

    Shared shared;
    net::io_context io;
    tcp::acceptor acceptor;
    net::signal_set signals;
};

HttpServer::HttpServer(const HttpOptions& options, ScoreService& service)
    : state_(std::make_unique<State>(options, service)) {}

HttpServer::~HttpServer() = default;

void HttpServer::ServeLive(LiveHub& hub) { state_->shared.live = &hub; }

std::string HttpServer::Listen() {
    beast::error_code error;
    const net::ip::address address = net::ip::make_address(state_->shared.options.host, error);
    if (error) throw std::runtime_error("bad address \"" + state_->shared.options.host + "\"");
    const tcp::endpoint endpoint(address, state_->shared.options.port);
    auto& acceptor = state_->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error) {
        throw std::runtime_error("cannot listen on " + state_->shared.options.host + ":" +
                                 std::to_string(state_->shared.options.port) + ": " + error.message());
    }
    const tcp::endpoint bound = acceptor.local_endpoint();
    const std::string host =
        bound.address().is_v6() ? "[" + bound.address().to_string() + "]" : bound.address().to_string();
    return host + ":" + std::to_string(bound.port());
}

void HttpServer::Run() {
    State& state = *state_;
    state.signals.async_wait([&state](beast::error_code error, int) {
        if (!error) state.Stop();
    });
    state.Accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < state.shared.options.threads; ++i) threads.emplace_back([&state] { state.io.run(); });
    // The signal wait keeps the loop alive until the stop; once the listening
    // socket and every connection are closed, run() returns.
    state.io.run();
    for (std::thread& thread : threads) thread.join();
}

}  // namespace nuv::server
