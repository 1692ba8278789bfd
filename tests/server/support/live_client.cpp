#include "server/support/live_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>

namespace nuv::testing {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
constexpr std::chrono::seconds kDeadline{60};

// Runs the loop until `done` or the deadline; false past the deadline.
bool RunUntil(net::io_context& io, const bool& done) {
    io.restart();
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!done && std::chrono::steady_clock::now() < end) {
        if (io.run_one_until(end) == 0) break;
    }
    return done;
}
}  // namespace

LiveClient::LiveClient() : socket_(io_) {}

LiveClient::~LiveClient() { Break(); }

std::unique_ptr<LiveClient> LiveClient::Open(int port, const std::string& target,
                                             const std::map<std::string, std::string>& headers, int* refused,
                                             int receiveBuffer) {
    std::unique_ptr<LiveClient> client(new LiveClient());
    auto& lowest = beast::get_lowest_layer(client->socket_);
    beast::error_code error;
    lowest.socket().open(tcp::v4(), error);
    if (receiveBuffer > 0) lowest.socket().set_option(net::socket_base::receive_buffer_size(receiveBuffer), error);
    lowest.socket().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)),
                            error);
    if (error) return nullptr;
    client->socket_.set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
        for (const auto& [name, value] : headers) request.set(name, value);
    }));
    websocket::response_type response;
    bool done = false;
    beast::error_code handshake;
    client->socket_.async_handshake(response, "127.0.0.1:" + std::to_string(port), target, [&](beast::error_code e) {
        handshake = e;
        done = true;
    });
    if (!RunUntil(client->io_, done) || handshake) {
        if (refused) *refused = static_cast<int>(response.result_int());
        return nullptr;
    }
    return client;
}

bool LiveClient::Send(const std::string& line) {
    bool done = false;
    beast::error_code error;
    socket_.text(true);
    socket_.async_write(net::buffer(line), [&](beast::error_code e, std::size_t) {
        error = e;
        done = true;
    });
    return RunUntil(io_, done) && !error;
}

std::optional<std::string> LiveClient::Read() {
    beast::flat_buffer buffer;
    bool done = false;
    beast::error_code error;
    socket_.async_read(buffer, [&](beast::error_code e, std::size_t) {
        error = e;
        done = true;
    });
    if (!RunUntil(io_, done)) {
        Break();
        RunUntil(io_, done);
        return std::nullopt;
    }
    if (error) return std::nullopt;
    return beast::buffers_to_string(buffer.data());
}

void LiveClient::Close() {
    bool done = false;
    socket_.async_close(websocket::close_code::normal, [&](beast::error_code) { done = true; });
    RunUntil(io_, done);
    Break();
}

void LiveClient::Break() {
    beast::error_code ignored;
    beast::get_lowest_layer(socket_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(socket_).socket().close(ignored);
}

int LiveClient::CloseCode() const { return static_cast<int>(socket_.reason().code); }

}  // namespace nuv::testing
