#include "http_load.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace nuv::bench {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

std::size_t LatencyHistogram::Bucket(std::uint64_t micros) {
    if (micros < 64) return static_cast<std::size_t>(micros);
    const int exponent = 63 - __builtin_clzll(micros);  // 6 or more
    const auto sub = static_cast<std::size_t>((micros >> (exponent - 6)) - 64);
    return 64 + static_cast<std::size_t>(exponent - 6) * 64 + sub;
}

std::uint64_t LatencyHistogram::BucketTop(std::size_t bucket) {
    if (bucket < 64) return bucket;
    const std::size_t group = (bucket - 64) / 64;
    const std::uint64_t sub = (bucket - 64) % 64;
    return ((64 + sub) << group) + (std::uint64_t{1} << group) - 1;
}

void LatencyHistogram::Add(std::uint64_t micros) {
    counts_[std::min(Bucket(micros), counts_.size() - 1)] += 1;
    ++count_;
    max_ = std::max(max_, micros);
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
    for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += other.counts_[i];
    count_ += other.count_;
    max_ = std::max(max_, other.max_);
}

double LatencyHistogram::PercentileMs(double p) const {
    if (count_ == 0) return 0;
    const auto wanted = static_cast<std::uint64_t>(std::ceil(p * static_cast<double>(count_)));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        seen += counts_[i];
        if (seen >= std::max<std::uint64_t>(wanted, 1))
            return static_cast<double>(std::min(BucketTop(i), max_)) / 1000.0;
    }
    return MaxMs();
}

namespace {

// One kept-alive connection: a request, its answer, the next, until the end;
// a connection the server closes is opened again.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(net::io_context& io, tcp::endpoint endpoint, const std::string& request, Clock::time_point measureFrom,
               Clock::time_point end)
        : stream_(net::make_strand(io)),
          timer_(stream_.get_executor()),
          endpoint_(endpoint),
          request_(request),
          measureFrom_(measureFrom),
          end_(end) {}

    void Start() {
        // A flat buffer reads no more than its free room, at least 512 bytes,
        // and keeps the room it had: grown once, a whole answer comes in one read.
        buffer_.reserve(64 * 1024);
        Connect();
    }
    const LoadResult& Result() const { return result_; }

private:
    void Connect() {
        if (Clock::now() >= end_) return;
        stream_.expires_at(end_);
        stream_.async_connect(endpoint_, [self = shared_from_this()](beast::error_code error) {
            if (error) return self->Retry();
            beast::error_code ignored;
            self->stream_.socket().set_option(tcp::no_delay(true), ignored);
            self->Send();
        });
    }

    // A refused or closed connection counts once and is opened again after a
    // pause, so that a server at its cap is not spun against.
    void Retry() {
        if (Clock::now() < end_ && Clock::now() >= measureFrom_) ++result_.failed;
        beast::error_code ignored;
        stream_.socket().close(ignored);
        buffer_.clear();  // keeps its room
        timer_.expires_after(std::chrono::milliseconds(10));
        timer_.async_wait([self = shared_from_this()](beast::error_code) { self->Connect(); });
    }

    void Send() {
        if (Clock::now() >= end_) return Close();
        started_ = Clock::now();
        net::async_write(
            stream_, net::buffer(request_), [self = shared_from_this()](beast::error_code error, std::size_t) {
                if (error) return self->Retry();
                self->parser_.emplace();
                self->parser_->body_limit(64 * 1024 * 1024);
                http::async_read(self->stream_, self->buffer_, *self->parser_,
                                 [self](beast::error_code e, std::size_t bytes) { self->OnAnswer(e, bytes); });
            });
    }

    void OnAnswer(beast::error_code error, std::size_t bytes) {
        if (error) return Retry();
        const Clock::time_point now = Clock::now();
        if (started_ >= measureFrom_ && now <= end_) {
            const unsigned status = parser_->get().result_int();
            result_.bytesReceived += bytes;
            if (status >= 200 && status < 400) {
                ++result_.answered;
                result_.latencies.Add(static_cast<std::uint64_t>(
                    std::chrono::duration_cast<std::chrono::microseconds>(now - started_).count()));
            } else {
                ++result_.failed;
            }
        }
        if (!parser_->get().keep_alive()) return Retry();
        Send();
    }

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    net::steady_timer timer_;
    tcp::endpoint endpoint_;
    const std::string& request_;
    Clock::time_point measureFrom_;
    Clock::time_point end_;
    Clock::time_point started_;
    beast::flat_buffer buffer_;
    std::optional<http::response_parser<http::string_body>> parser_;
    LoadResult result_;
};

}  // namespace

LoadResult RunLoad(const LoadPlan& plan) {
    beast::error_code error;
    const net::ip::address address = net::ip::make_address(plan.host, error);
    if (error || !address.is_v4() || !address.to_v4().is_loopback()) {
        throw std::invalid_argument("the load goes only to 127.0.0.0/8, not '" + plan.host + "'");
    }
    http::request<http::empty_body> request(http::verb::get, plan.target, 11);
    request.set(http::field::host, plan.host + ":" + std::to_string(plan.port));
    for (const auto& [name, value] : plan.headers) request.set(name, value);
    std::ostringstream written;
    written << request;
    const std::string text = written.str();

    net::io_context io(plan.threads);
    const Clock::time_point begin = Clock::now();
    const Clock::time_point measureFrom = begin + plan.warmUp;
    const Clock::time_point end = measureFrom + plan.duration;
    std::vector<std::shared_ptr<Connection>> connections;
    for (int i = 0; i < plan.connections; ++i) {
        connections.push_back(std::make_shared<Connection>(
            io, tcp::endpoint(address, static_cast<unsigned short>(plan.port)), text, measureFrom, end));
        connections.back()->Start();
    }
    std::vector<std::thread> threads;
    for (int i = 1; i < plan.threads; ++i) threads.emplace_back([&io] { io.run(); });
    io.run();
    for (std::thread& thread : threads) thread.join();

    LoadResult total;
    total.seconds = std::chrono::duration<double>(plan.duration).count();
    for (const auto& connection : connections) {
        const LoadResult& one = connection->Result();
        total.latencies.Merge(one.latencies);
        total.answered += one.answered;
        total.failed += one.failed;
        total.bytesReceived += one.bytesReceived;
    }
    return total;
}

}  // namespace nuv::bench
