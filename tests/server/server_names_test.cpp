// The players' names over HTTP, on both databases: the names that could pass
// for another one or for none are refused with the rule's one-line words, and
// a taken name is kept and listed as the profile maps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/database_fixture.h"
#include "support/recordings.h"

namespace nuv::testing {
namespace {

using Json = nlohmann::json;

// Every byte but letters and digits percent-encoded, as a page's
// encodeURIComponent would send them.
std::string NameQuery(const std::string& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string query = "/api/games?name=";
    for (const unsigned char byte : name) {
        if (std::isalnum(byte) && byte < 0x80) {
            query += static_cast<char>(byte);
        } else {
            query += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return query;
}

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

class ServerNames : public ServerOnDatabase {};

TEST_P(ServerNames, RefusesNamesThatPassForAnotherOrForNoneAndKeepsTheMappedForm) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    struct Case {
        const char* what;
        std::string name;
        int status;
        std::string says;  // the error, or the name kept
    };
    const std::string blanks = "the name is only blanks";
    const std::string filler = "the name holds a filler character";
    const Case cases[] = {
        {"all blanks", "   ", 400, blanks},
        {"no-break spaces", "\xc2\xa0\xc2\xa0", 400, blanks},
        {"an ideographic space", "\xe3\x80\x80", 400, blanks},
        {"the Hangul filler", "\xe3\x85\xa4", 400, filler},
        {"the blank Braille pattern", "\xe2\xa0\x80", 400, filler},
        {"a with 23 stacked accents", "a" + Repeated("\xcc\x81", 23), 400,
         "the name stacks more than 4 marks on one character"},
        {"a Cyrillic a in alice", "\xd0\xb0lice", 400, "the name mixes scripts so that it can pass for another name"},
        {"private use", "me\xee\x80\x80", 400, "the name holds a private-use character"},
        {"unassigned", "me\xcd\xb8", 400, "the name holds an unassigned code point"},
        {"blanks around", " alice ", 201, "alice"},
        {"wide letters", "Ａｌｉｃｅ", 201, "Alice"},
    };
    std::uint32_t seed = 30;
    std::vector<std::string> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpAnswer answer = server->Post(NameQuery(c.name), StandingRecording(++seed));
        ASSERT_EQ(answer.status, c.status) << answer.body;
        const Json body = Json::parse(answer.body);
        if (c.status == 400) {
            EXPECT_EQ(body, Json({{"error", c.says}}));
        } else {
            EXPECT_EQ(body["games"][0]["name"], c.says);
            kept.push_back(c.says);
        }
    }
    const Json scores = Json::parse(server->Get("/api/scores?speed=5").body)["scores"];
    std::vector<std::string> listed;
    for (const Json& entry : scores) listed.push_back(entry["name"]);
    std::sort(listed.begin(), listed.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(listed, kept) << "only the taken names, as they were kept";
}

NUV_ON_BOTH_DATABASES(ServerNames);

}  // namespace
}  // namespace nuv::testing
