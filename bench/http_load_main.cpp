// The load generator of bench/http_load.h on its own, for a server started
// by hand on a loopback address:
//
//   nuv_http_load --port N [--host 127.0.0.1] [--target /PATH] [--connections N]
//                 [--seconds S] [--threads N] [--header 'Name: value']...
//
// Prints the answers, their rate, the failures, and the latency's 50th, 90th,
// 99th percentile and maximum. Exit code 2 for a bad command line.
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "http_load.h"

namespace {

bool Number(std::string_view text, int least, int most, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= least && value <= most;
}

int Usage(const std::string& why) {
    std::fprintf(stderr, "nuv_http_load: %s\n", why.c_str());
    std::fprintf(stderr,
                 "usage: nuv_http_load --port N [--host 127.0.0.1] [--target /PATH] [--connections N] "
                 "[--seconds S] [--threads N] [--header 'Name: value']...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    nuv::bench::LoadPlan plan;
    int seconds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) return Usage("option '" + std::string(option) + "' needs a value");
        const std::string_view value = argv[++i];
        bool good = true;
        if (option == "--port") {
            good = Number(value, 1, 65535, plan.port);
        } else if (option == "--host") {
            plan.host = value;
        } else if (option == "--target") {
            plan.target = value;
            good = value.starts_with('/');
        } else if (option == "--connections") {
            good = Number(value, 1, 100000, plan.connections);
        } else if (option == "--seconds") {
            good = Number(value, 1, 3600, seconds);
        } else if (option == "--threads") {
            good = Number(value, 1, 256, plan.threads);
        } else if (option == "--header") {
            const std::size_t colon = value.find(':');
            good = colon != std::string_view::npos && colon > 0;
            if (good) {
                const std::size_t start = value.find_first_not_of(' ', colon + 1);
                plan.headers.emplace_back(value.substr(0, colon),
                                          start == std::string_view::npos ? "" : value.substr(start));
            }
        } else {
            return Usage("unknown option '" + std::string(option) + "'");
        }
        if (!good) return Usage("bad value '" + std::string(value) + "' for " + std::string(option));
    }
    if (plan.port == 0) return Usage("--port is needed");
    plan.duration = std::chrono::seconds(seconds);
    try {
        const nuv::bench::LoadResult result = nuv::bench::RunLoad(plan);
        std::printf("%llu answers in %.1f s (%.0f a second), %llu failed, %llu bytes received\n",
                    static_cast<unsigned long long>(result.answered), result.seconds,
                    static_cast<double>(result.answered) / result.seconds,
                    static_cast<unsigned long long>(result.failed),
                    static_cast<unsigned long long>(result.bytesReceived));
        std::printf("latency: p50 %.2f ms  p90 %.2f ms  p99 %.2f ms  max %.2f ms\n", result.latencies.PercentileMs(0.5),
                    result.latencies.PercentileMs(0.9), result.latencies.PercentileMs(0.99), result.latencies.MaxMs());
    } catch (const std::invalid_argument& error) {
        return Usage(error.what());
    }
    return 0;
}
