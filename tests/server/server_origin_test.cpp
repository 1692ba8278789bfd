// Other sites' pages over HTTP: a request that changes something from a page
// that is neither the server's own nor one that --allow-origin names is
// refused with 403, one without an Origin (curl, the game) is taken, and only
// the allowed pages get CORS answers, a preflight among them.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "support/database_fixture.h"
#include "support/recordings.h"

namespace nuv::testing {
namespace {

using Json = nlohmann::json;
using Headers = std::map<std::string, std::string>;

constexpr const char* kFriend = "https://friend.example";

class ServerOrigins : public ServerOnDatabase {};

TEST_P(ServerOrigins, AnotherSitesPageIsRefusedAndOnlyAnAllowedOneGetsCorsAnswers) {
    auto server = StartServer({"--allow-origin", kFriend, "--allow-origin", "HTTP://127.0.0.2:9000"});
    ASSERT_TRUE(server->Started());
    const std::string own = "127.0.0.1:" + std::to_string(server->Port());
    const std::string other = "127.0.0.1:" + std::to_string(server->Port() + 1);
    struct Case {
        const char* what;
        Headers headers;
        int status;
        std::string allowOrigin;  // the Access-Control-Allow-Origin answered; empty: none
    };
    const Case cases[] = {
        {"no Origin, as curl and the game send", {}, 201, ""},
        {"the server's own page", {{"Origin", "http://" + own}, {"Host", own}}, 201, ""},
        {"its own page, in capitals", {{"Origin", "HTTP://" + own}, {"Host", own}}, 201, ""},
        {"its own page behind a proxy that ends TLS",
         {{"Origin", "https://scores.example"}, {"Host", "scores.example"}},
         201,
         ""},
        {"its own page, the Host with the scheme's port",
         {{"Origin", "https://scores.example"}, {"Host", "scores.example:443"}},
         201,
         ""},
        {"an allowed page", {{"Origin", kFriend}}, 201, kFriend},
        {"the other allowed page", {{"Origin", "http://127.0.0.2:9000"}}, 201, "http://127.0.0.2:9000"},
        {"another port of the same host", {{"Origin", "http://" + other}, {"Host", own}}, 403, ""},
        {"an allowed host over plain http", {{"Origin", "http://friend.example"}}, 403, ""},
        {"an allowed name inside another", {{"Origin", "https://friend.example.evil.example"}}, 403, ""},
        {"another site", {{"Origin", "https://evil.example"}, {"Host", own}}, 403, ""},
        {"a sandboxed page", {{"Origin", "null"}}, 403, ""},
        {"no origin at all", {{"Origin", "friend.example"}}, 403, ""},
    };
    std::uint32_t seed = 60;
    int taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpAnswer answer = HttpCall(server->Port(), "POST", "/api/games?name=o", StandingRecording(++seed), c.headers);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        EXPECT_EQ(answer.headers["access-control-allow-origin"], c.allowOrigin);
        EXPECT_EQ(answer.headers["vary"], "Origin") << "every answer depends on the Origin";
        if (c.status == 403) {
            EXPECT_EQ(Json::parse(answer.body),
                      Json({{"error",
                             "the request comes from another site's page: its Origin is neither this host "
                             "nor one that --allow-origin names"}}));
        }
        taken += c.status == 201;
    }
    EXPECT_EQ(Json::parse(server->Get("/api/scores?speed=5&limit=100").body)["scores"].size(),
              static_cast<std::size_t>(taken))
        << "nothing refused was stored";

    // Reading is taken from any page; only an allowed one is let see the answer.
    HttpAnswer read = HttpCall(server->Port(), "GET", "/api/scores?speed=5", "", {{"Origin", kFriend}});
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.headers["access-control-allow-origin"], kFriend);
    read = HttpCall(server->Port(), "GET", "/api/scores?speed=5", "", {{"Origin", "https://evil.example"}});
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.headers.count("access-control-allow-origin"), 0U);

    // The allowed page's browser asks first for a body it could not send from a form.
    const Headers asking = {{"Origin", kFriend},
                            {"Access-Control-Request-Method", "POST"},
                            {"Access-Control-Request-Headers", "content-type"}};
    HttpAnswer preflight = HttpCall(server->Port(), "OPTIONS", "/api/games?name=o", "", asking);
    EXPECT_EQ(preflight.status, 200);
    EXPECT_EQ(preflight.headers["access-control-allow-origin"], kFriend);
    EXPECT_EQ(preflight.headers["access-control-allow-methods"], "POST");
    EXPECT_EQ(preflight.headers["access-control-allow-headers"], "Content-Type");
    EXPECT_EQ(preflight.headers["access-control-max-age"], "600");
    EXPECT_EQ(preflight.body, "");
    Headers foreign = asking;
    foreign["Origin"] = "https://evil.example";
    preflight = HttpCall(server->Port(), "OPTIONS", "/api/games?name=o", "", foreign);
    EXPECT_EQ(preflight.status, 403);
    EXPECT_EQ(preflight.headers.count("access-control-allow-methods"), 0U);
}

TEST_P(ServerOrigins, WithoutAllowedOriginsNoAnswerIsACorsAnswer) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const std::string own = "127.0.0.1:" + std::to_string(server->Port());
    HttpAnswer answer = HttpCall(server->Port(), "POST", "/api/games?name=o", StandingRecording(70),
                                 {{"Origin", "http://" + own}, {"Host", own}});
    EXPECT_EQ(answer.status, 201) << answer.body;
    answer = HttpCall(server->Port(), "POST", "/api/games?name=o", StandingRecording(71), {{"Origin", kFriend}});
    EXPECT_EQ(answer.status, 403) << answer.body;
    answer = HttpCall(server->Port(), "OPTIONS", "/api/games", "",
                      {{"Origin", kFriend}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(answer.status, 403);
    answer = HttpCall(server->Port(), "OPTIONS", "/api/games", "");
    EXPECT_EQ(answer.status, 405);
    for (const char* origin : {kFriend, "http://127.0.0.1"}) {
        SCOPED_TRACE(origin);
        answer = HttpCall(server->Port(), "GET", "/api/scores?speed=5", "", {{"Origin", origin}});
        EXPECT_EQ(answer.status, 200);
        for (const char* field : {"access-control-allow-origin", "access-control-allow-methods", "vary"}) {
            EXPECT_EQ(answer.headers.count(field), 0U) << field;
        }
    }
}

NUV_ON_BOTH_DATABASES(ServerOrigins);

}  // namespace
}  // namespace nuv::testing
