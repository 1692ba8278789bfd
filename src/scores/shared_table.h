// The shared score table of a score server, as the terminal reaches it: the
// seed of the day, the best games, a recording by its address and the
// sending of a session. Each call is one request through the platform's HTTP
// client and answers with the result or one line that says why there is
// none, in the server's own words where it gave some.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nuv {

// Whether the text names a server or a recording on one: "http://" or "https://".
bool IsHttpAddress(std::string_view text);
// The server's address without a trailing "/", as the requests are joined to it.
std::string ServerBase(std::string_view address);

struct DailySeed {
    std::string day;  // "YYYY-MM-DD", the server's UTC day
    std::uint32_t seed = 0;
};
// GET /api/daily.
std::variant<DailySeed, std::string> FetchDailySeed(const std::string& server);

// GET of a recording's address (/games/ID.txt): its text.
std::variant<std::string, std::string> FetchRecordingText(const std::string& url);

// nuv --scores --server URL: the best ten today and of all time at each
// difficulty (or the one given), each row with its recording's address.
// Exit code 0, 1 when the server cannot be asked or gives no table, 74 when
// `out` cannot be written.
int PrintSharedTables(const std::string& server, std::optional<int> difficulty, std::ostream& out,
                      std::ostream& errors);

// What became of one sending of a recording.
struct SendOutcome {
    enum class Kind { Sent, Refused, Passing };
    Kind kind = Kind::Passing;
    // For Sent: the ranks of the body's games on the table of all time and of
    // the day, when the server says them, by the game's number in the body.
    struct GameRank {
        int game = 0;
        std::optional<int> rank;
        std::optional<int> rankToday;
        int score = 0;
    };
    std::vector<GameRank> games;
    // For Sent: the recording that stores exactly this session so far, for
    // the next game to continue.
    std::optional<long long> session;
    // The server holds no recording to continue (404 to a continuation): the
    // whole session is to be sent again.
    bool continuationLost = false;
    // For Refused and Passing: the server's reason, or why no answer came.
    std::string reason;
};
// POST /api/games?name=NAME with the recording's text. A 2xx answer is Sent;
// 400, 403 and 413 are Refused (final); no answer, 429 and 5xx are Passing.
// With `continues`, the body is the lines written since the recording of that
// id was sent, a continuation of it.
SendOutcome SendRecording(const std::string& server, const std::string& name, std::string_view body,
                          std::optional<long long> continues = std::nullopt);

// "a%20b": the bytes of a query value, percent-encoded but for the unreserved ones.
std::string QueryValue(std::string_view text);

}  // namespace nuv
