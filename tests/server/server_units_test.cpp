// The server's pure parts: the replay against nuv-headless's
// own run, the rate limit's clock, the page folder's paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "server/forwarded_client.h"
#include "server/game_verifier.h"
#include "server/page_validators.h"
#include "server/rate_limiter.h"
#include "server/web_folder.h"
#include "support/recordings.h"
#include "support/server_process.h"

namespace nuv::server {
namespace {

using testing::FixtureRecording;

// The server's result for each finished game agrees with nuv-headless's run
// of the same recording: its last game is the one the headless report shows.
TEST(Verify, AgreesWithTheHeadlessRunner) {
    struct Case {
        const char* fixture;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{"level.txt", 8}, Case{"capture.txt", 42}}) {
        const char* fixture = c.fixture;
        SCOPED_TRACE(fixture);
        const std::string recording = FixtureRecording(fixture);
        const VerifiedGames verified = Verify(recording);
        ASSERT_EQ(verified.error, "");
        ASSERT_FALSE(verified.games.empty());

        const nlohmann::json json = testing::HeadlessReport(recording);
        const VerifiedGame& last = verified.games.back();
        EXPECT_EQ(last.score, json["state"]["score"].get<int>());
        EXPECT_EQ(last.level, json["state"]["level"].get<int>());
        EXPECT_EQ(last.seed, c.seed);
        std::int64_t ticks = 0;
        for (const VerifiedGame& game : verified.games) ticks += game.ticks;
        EXPECT_EQ(ticks, json["ticks"].get<std::int64_t>());
        EXPECT_EQ(last.game, static_cast<int>(verified.games.size()));
    }
}

TEST(Verify, NamesWhatIsWrongWithARecording) {
    struct Case {
        std::string recording;
        std::string error;
    };
    const Case cases[] = {
        {FixtureRecording("bad_line.txt"), "line 5: "},
        {"100 Right\n", "not a recording"},
        {"# nuv recording 1\n# seed 1\n", "no finished game"},
        {testing::PastTheLimitRecording(), "limit of play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const VerifiedGames verified = Verify(c.recording);
        EXPECT_NE(verified.error.find(c.error), std::string::npos) << verified.error;
        EXPECT_TRUE(verified.games.empty());
    }
}

TEST(Verify, CountsEveryFinishedGameOfARecording) {
    const VerifiedGames verified = Verify(testing::StandingRecording(11, 3));
    ASSERT_EQ(verified.error, "");
    ASSERT_EQ(verified.games.size(), 3U);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(verified.games[static_cast<std::size_t>(i)].game, i + 1);
        EXPECT_EQ(verified.games[static_cast<std::size_t>(i)].speed, 5);
    }
}

TEST(RateLimiter, RefusesPastTheBurstUntilATokenIsBack) {
    RateLimiter limiter(60, 2);  // one a second
    const auto start = RateLimiter::Clock::now();
    EXPECT_FALSE(limiter.Take("a", start));
    EXPECT_FALSE(limiter.Take("a", start));
    const std::optional<int> wait = limiter.Take("a", start);
    ASSERT_TRUE(wait);
    EXPECT_EQ(*wait, 1);
    EXPECT_FALSE(limiter.Take("b", start)) << "each address has its own bucket";
    EXPECT_FALSE(limiter.Take("a", start + std::chrono::milliseconds(1000)));
    EXPECT_FALSE(RateLimiter(0, 1).Take("a", start)) << "no limit";
}

TEST(RateLimiter, PastItsBoundLetsGoOfTheBucketUsedLongestAgo) {
    RateLimiter limiter(1, 1);
    const auto start = RateLimiter::Clock::now();
    EXPECT_FALSE(limiter.Take("first", start));
    EXPECT_FALSE(limiter.Take("second", start));
    const int others = static_cast<int>(RateLimiter::kMostClients) - 2;
    for (int client = 0; client < others; ++client) {
        limiter.Take(std::to_string(client), start);
        if (client == others / 2) {
            EXPECT_TRUE(limiter.Take("first", start)) << "first comes back, still empty";
        }
    }
    EXPECT_FALSE(limiter.Take("one more", start)) << "a new client past the bound";
    EXPECT_TRUE(limiter.Take("first", start)) << "seen recently: its empty bucket is kept";
    EXPECT_TRUE(limiter.Take(std::to_string(others - 1), start)) << "the newest is kept";
    EXPECT_FALSE(limiter.Take("second", start)) << "the one seen longest ago was let go";
}

TEST(ForwardedClient, IsTheRightmostAddressNoTrustedProxyWrote) {
    std::vector<ProxyRange> trusted;
    ASSERT_TRUE(AddProxyRanges(trusted, "127.0.0.0/8, 10.1.2.3"));
    ASSERT_TRUE(AddProxyRanges(trusted, "2001:db8::/32"));
    struct Case {
        const char* peer;
        std::vector<std::string_view> lines;
        const char* client;
    };
    const Case cases[] = {
        {"192.0.2.1", {"198.51.100.1"}, "192.0.2.1"},  // an untrusted peer's header counts for nothing
        {"127.0.0.1", {}, "127.0.0.1"},
        {"127.0.0.1", {"198.51.100.1"}, "198.51.100.1"},
        {"127.0.0.1", {"203.0.113.9, 198.51.100.1"}, "198.51.100.1"},
        {"127.0.0.1", {"203.0.113.9", "198.51.100.1"}, "198.51.100.1"},            // the client's own line first
        {"127.0.0.1", {"203.0.113.9", "198.51.100.1, 10.1.2.3"}, "198.51.100.1"},  // through two proxies
        {"127.0.0.1", {"203.0.113.9,198.51.100.1", " 127.0.0.5 ,10.1.2.3"}, "198.51.100.1"},
        {"127.0.0.1", {"10.1.2.3, 127.0.0.2"}, "10.1.2.3"},  // all trusted: the furthest
        {"127.0.0.1", {"garbage, 10.1.2.3"}, "10.1.2.3"},    // no address: the hop that wrote it
        {"127.0.0.1", {"198.51.100.1, garbage"}, "127.0.0.1"},
        {"127.0.0.1", {"::ffff:198.51.100.1"}, "198.51.100.1"},
        {"::ffff:127.0.0.1", {"198.51.100.1"}, "198.51.100.1"},  // a proxy seen on an IPv6 socket
        {"::ffff:192.0.2.1", {"198.51.100.1"}, "192.0.2.1"},
        {"2001:db8::7", {"2001:db9::1"}, "2001:db9::1"},
        {"2001:db9::7", {"198.51.100.1"}, "2001:db9::7"},
        {"10.1.2.4", {"198.51.100.1"}, "10.1.2.4"},  // one address is no range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peer);
        EXPECT_EQ(ForwardedClient(trusted, boost::asio::ip::make_address(c.peer), c.lines), c.client);
    }
    std::vector<ProxyRange> untouched;
    for (const char* bad :
         {"", "127.0.0.1,", "proxy", "10.0.0.0/33", "::1/129", "10.0.0.0/", "10.0.0.0/-1", "1.2.3.4/8x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(AddProxyRanges(untouched, bad));
    }
    EXPECT_TRUE(untouched.empty());
}

TEST(WebFolder, ServesOnlyFilesInsideTheFolder) {
    const std::filesystem::path base = testing::FreshFolder("web_units");
    const std::filesystem::path root = base / "page";
    std::filesystem::create_directories(root / "sub");
    std::ofstream(root / "index.html") << "<p>page</p>";
    std::ofstream(root / "sub" / "a.js") << "1";
    std::ofstream(base / "secret.txt") << "secret";
    std::filesystem::create_symlink(base / "secret.txt", root / "link.txt");
    std::filesystem::create_directory_symlink(base, root / "up");
    const WebFolder web(root);
    struct Case {
        const char* path;
        const char* file;  // nullptr: refused
    };
    const Case cases[] = {
        {"/", "index.html"},
        {"/index.html", "index.html"},
        {"/sub/a.js", "sub/a.js"},
        {"/sub/", nullptr},
        {"/sub/../index.html", nullptr},
        {"/../secret.txt", nullptr},
        {"/%2e%2e/secret.txt", nullptr},
        {"/%2E%2E%2fsecret.txt", nullptr},
        {"/sub/%2e%2e/%2e%2e/secret.txt", nullptr},
        {"/link.txt", nullptr},
        {"/up/secret.txt", nullptr},
        {"/index.html%00.js", nullptr},
        {"/..%5csecret.txt", nullptr},
        {"/%zz", nullptr},
        {"/missing.html", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<std::filesystem::path> file = web.Resolve(c.path);
        if (c.file) {
            ASSERT_TRUE(file);
            EXPECT_EQ(*file, std::filesystem::canonical(root / c.file));
        } else {
            EXPECT_FALSE(file) << *file;
        }
    }
}

TEST(PageValidators, AcceptEncodingWeighsEachCodingAsHttpReadsIt) {
    struct Case {
        const char* field;  // nullptr: no Accept-Encoding at all
        double gzip;
        double br;
        double identity;
    };
    constexpr double kLast = kUnnamedIdentity;
    const Case cases[] = {
        {nullptr, 0, 0, 1},
        {"", 0, 0, kLast},
        {"gzip", 1, 0, kLast},
        {"gzip, deflate, br, zstd", 1, 1, kLast},
        {"GZIP;Q=0.5 , br;q=1.0", 0.5, 1, kLast},
        {"x-gzip", 1, 0, kLast},
        {"br;q=0, gzip", 1, 0, kLast},
        {"gzip;q=0.5, identity", 0.5, 0, 1},
        {"*", 1, 1, 1},
        {"*;q=0.2, br;q=0", 0.2, 0, 0.2},
        {"*;q=0", 0, 0, 0},
        {"identity;q=0, gzip", 1, 0, 0},
        {"gzip;q=0.001", 0.001, 0, kLast},
        // A malformed weight leaves its entry out, not the field.
        {"gzip;q=2, br;q=1.5, br;q=0.x", 0, 0, kLast},
        {"gzip;q=1.001", 0, 0, kLast},
        {"gzip;q=0.0001", 0, 0, kLast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field ? c.field : "(none)");
        const std::string_view field = c.field ? c.field : "";
        EXPECT_DOUBLE_EQ(CodingWeight(field, c.field != nullptr, "gzip"), c.gzip);
        EXPECT_DOUBLE_EQ(CodingWeight(field, c.field != nullptr, "br"), c.br);
        EXPECT_DOUBLE_EQ(CodingWeight(field, c.field != nullptr, "identity"), c.identity);
    }
}

TEST(PageValidators, IfNoneMatchComparesTagsWeakly) {
    const std::string tag = "\"1a-2b-br\"";
    EXPECT_TRUE(NoneMatchHits("\"1a-2b-br\"", tag));
    EXPECT_TRUE(NoneMatchHits("W/\"1a-2b-br\"", tag));
    EXPECT_TRUE(NoneMatchHits("\"other\", \"1a-2b-br\"", tag));
    EXPECT_TRUE(NoneMatchHits("\"a,b\",W/\"1a-2b-br\"", tag));
    EXPECT_TRUE(NoneMatchHits("*", tag));
    EXPECT_FALSE(NoneMatchHits("\"1a-2b\"", tag));
    EXPECT_FALSE(NoneMatchHits("1a-2b-br", tag));
    EXPECT_FALSE(NoneMatchHits("\"1a-2b-br", tag));
    EXPECT_FALSE(NoneMatchHits("", tag));
}

TEST(PageValidators, HttpDatesInEveryFormARecipientReads) {
    using namespace std::chrono;
    const sys_seconds when = sys_days{1994y / November / 6} + 8h + 49min + 37s;
    EXPECT_EQ(HttpDate(when), "Sun, 06 Nov 1994 08:49:37 GMT");
    for (const char* text :
         {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseHttpDate(text), when);
    }
    for (const char* text : {"", "yesterday", "Sun, 06 Nov 1994 08:49:37", "Sun, 31 Feb 1994 08:49:37 GMT",
                             "Sun, 06 Nov 1994 08:49:37 GMT junk"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseHttpDate(text));
    }
}

}  // namespace
}  // namespace nuv::server
