// A live stream's client for the server's tests: one WebSocket to a server
// on 127.0.0.1, on Boost.Beast, each call waiting at most a minute.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace nuv::testing {

class LiveClient {
public:
    // Opens the stream at `target` with these extra header fields; nothing
    // when the handshake is refused, with the answer's status in `refused`.
    // `receiveBuffer`, when given, is the socket's receive buffer, set before
    // it connects (a watcher that reads slowly).
    static std::unique_ptr<LiveClient> Open(int port, const std::string& target,
                                            const std::map<std::string, std::string>& headers = {},
                                            int* refused = nullptr, int receiveBuffer = 0);
    ~LiveClient();

    bool Send(const std::string& line);
    // The next message; nothing once the stream is closed or broken, or after a minute.
    std::optional<std::string> Read();
    // Ends the stream with a close frame, and reads what is left until the close.
    void Close();
    // Ends the connection without a word, as a player who vanishes does.
    void Break();
    // The close code the server sent, once Read gave nothing.
    int CloseCode() const;

private:
    LiveClient();
    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
};

}  // namespace nuv::testing
