#include "scores/shared_table.h"

#if defined(__has_include)
#if __has_include(<nlohmann/json.hpp>)
#define NUV_SHARED_TABLE_JSON 1
#include <nlohmann/json.hpp>
#endif
#endif

#include "base/command_line_reader.h"
#include "base/difficulty.h"
#include "base/message_text.h"
#include "console/core/http_client.h"

namespace nuv {

bool IsHttpAddress(std::string_view text) { return text.starts_with("http://") || text.starts_with("https://"); }

std::string ServerBase(std::string_view address) {
    while (address.ends_with('/')) address.remove_suffix(1);
    return std::string(address);
}

std::string QueryValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

namespace {

// "server said 404: no such game", or the status alone: one line, escaped.
std::string RefusalText(const http::Answer& answer);

#ifdef NUV_SHARED_TABLE_JSON

using Json = nlohmann::json;

std::optional<Json> ParsedBody(const std::string& body) {
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

// The server's own line of an error answer, escaped; empty when it gave none.
std::string ServerError(const http::Answer& answer) {
    if (const std::optional<Json> json = ParsedBody(answer.body);
        json && json->is_object() && json->contains("error") && (*json)["error"].is_string()) {
        return EscapeText((*json)["error"].get<std::string>());
    }
    return {};
}

std::string RefusalText(const http::Answer& answer) {
    const std::string error = ServerError(answer);
    return "the server answered " + std::to_string(answer.status) + (error.empty() ? "" : ": " + error);
}

// The answer's JSON object, or why there is none.
std::variant<Json, std::string> GetObject(const std::string& url) {
    auto got = http::Get(url);
    if (auto* failure = std::get_if<std::string>(&got)) return "cannot reach " + EscapeText(url) + ": " + *failure;
    const http::Answer& answer = std::get<http::Answer>(got);
    if (answer.status != 200) return RefusalText(answer) + " (" + EscapeText(url) + ")";
    std::optional<Json> json = ParsedBody(answer.body);
    if (!json || !json->is_object()) return "the server's answer to " + EscapeText(url) + " is not a JSON object";
    return std::move(*json);
}

std::string Text(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return "?";
    if (found->is_string()) return EscapeText(found->get<std::string>());
    return found->dump();
}

std::optional<long long> Number(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<long long>();
}

std::string Padded(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// A row as the local listing words one, with the recording's address at its end.
std::string SharedRow(const std::string& server, const Json& entry) {
    const auto replay = entry.find("replay");
    const std::string address =
        replay != entry.end() && replay->is_string() ? server + EscapeText(replay->get<std::string>()) : "?";
    return Padded(Text(entry, "rank"), 4) + "  " + Padded(Text(entry, "score"), 6) + "  level " + Text(entry, "level") +
           "  " + Padded(Text(entry, "covered"), 6) + "%  " + Text(entry, "submitted") + "  " + Text(entry, "name") +
           "  " + address;
}

std::variant<std::string, std::string> TableText(const std::string& server, int difficulty,
                                                 const std::optional<std::string>& day) {
    std::string url = server + "/api/scores?speed=" + std::to_string(difficulty);
    if (day) url += "&day=" + *day;
    auto got = GetObject(url);
    if (auto* failure = std::get_if<std::string>(&got))
        return std::variant<std::string, std::string>(std::in_place_index<1>, *failure);
    const Json& json = std::get<Json>(got);
    const auto scores = json.find("scores");
    if (scores == json.end() || !scores->is_array()) {
        return std::variant<std::string, std::string>(std::in_place_index<1>,
                                                      "the server's answer to " + EscapeText(url) + " holds no scores");
    }
    std::string text;
    for (const Json& entry : *scores) {
        if (entry.is_object()) text += SharedRow(server, entry) + "\n";
    }
    if (text.empty()) text = "     no games yet\n";
    return std::variant<std::string, std::string>(std::in_place_index<0>, text);
}

#else

std::string RefusalText(const http::Answer& answer) { return "the server answered " + std::to_string(answer.status); }

#endif

}  // namespace

#ifdef NUV_SHARED_TABLE_JSON

std::variant<DailySeed, std::string> FetchDailySeed(const std::string& server) {
    auto got = GetObject(server + "/api/daily");
    if (auto* failure = std::get_if<std::string>(&got)) return *failure;
    const Json& json = std::get<Json>(got);
    const std::optional<long long> seed = Number(json, "seed");
    const auto day = json.find("day");
    if (!seed || *seed < 0 || *seed > 4294967295LL || day == json.end() || !day->is_string()) {
        return "the server's seed of the day is not a day and a seed";
    }
    return DailySeed{day->get<std::string>(), static_cast<std::uint32_t>(*seed)};
}

int PrintSharedTables(const std::string& server, std::optional<int> difficulty, std::ostream& out,
                      std::ostream& errors) {
    // The server's own day, so that "today" is the table it keeps as today.
    auto daily = FetchDailySeed(server);
    if (auto* failure = std::get_if<std::string>(&daily)) {
        errors << "nuv: " << *failure << "\n";
        return 1;
    }
    const std::string day = std::get<DailySeed>(daily).day;
    std::string text;
    for (int d = Difficulty::kSlowest; d <= Difficulty::kFastest; ++d) {
        if (difficulty && *difficulty != d) continue;
        for (const std::optional<std::string>& which :
             {std::optional<std::string>(day), std::optional<std::string>()}) {
            auto table = TableText(server, d, which);
            if (table.index() == 1) {
                errors << "nuv: " << std::get<1>(table) << "\n";
                return 1;
            }
            text += "Difficulty " + std::to_string(d) +
                    (which ? ", today (" + EscapeText(day) + ")" : ", of all time") + "\n" + std::get<0>(table);
        }
    }
    return WriteListing("nuv", text, out, errors);
}

SendOutcome SendRecording(const std::string& server, const std::string& name, std::string_view body,
                          std::optional<long long> continues) {
    SendOutcome outcome;
    std::string url = server + "/api/games?name=" + QueryValue(name);
    if (continues) url += "&continues=" + std::to_string(*continues);
    auto got = http::Post(url, body, "text/plain; charset=utf-8");
    if (auto* failure = std::get_if<std::string>(&got)) {
        outcome.reason = *failure;
        return outcome;
    }
    const http::Answer& answer = std::get<http::Answer>(got);
    if (answer.status == 200 || answer.status == 201) {
        outcome.kind = SendOutcome::Kind::Sent;
        const std::optional<Json> json = ParsedBody(answer.body);
        if (json && json->is_object()) outcome.session = Number(*json, "session");
        if (json && json->is_object() && json->contains("games") && (*json)["games"].is_array()) {
            for (const Json& game : (*json)["games"]) {
                if (!game.is_object()) continue;
                SendOutcome::GameRank rank;
                rank.game = static_cast<int>(Number(game, "game").value_or(0));
                rank.score = static_cast<int>(Number(game, "score").value_or(0));
                if (const auto r = Number(game, "rank")) rank.rank = static_cast<int>(*r);
                if (const auto r = Number(game, "rankToday")) rank.rankToday = static_cast<int>(*r);
                outcome.games.push_back(rank);
            }
        }
        return outcome;
    }
    // The server's reason in its own words, where it gave one.
    outcome.reason = ServerError(answer);
    if (outcome.reason.empty()) outcome.reason = RefusalText(answer);
    if (continues && answer.status == 404) {
        outcome.continuationLost = true;
        return outcome;
    }
    const bool passing = answer.status == 429 || answer.status >= 500 || answer.status == 0;
    outcome.kind = passing ? SendOutcome::Kind::Passing : SendOutcome::Kind::Refused;
    return outcome;
}

#else

std::variant<DailySeed, std::string> FetchDailySeed(const std::string&) {
    return std::string(http::BuiltWithoutClientText());
}

int PrintSharedTables(const std::string&, std::optional<int>, std::ostream&, std::ostream& errors) {
    errors << "nuv: " << http::BuiltWithoutClientText() << "\n";
    return 1;
}

SendOutcome SendRecording(const std::string&, const std::string&, std::string_view, std::optional<long long>) {
    SendOutcome outcome;
    outcome.kind = SendOutcome::Kind::Refused;
    outcome.reason = std::string(http::BuiltWithoutClientText());
    return outcome;
}

#endif

std::variant<std::string, std::string> FetchRecordingText(const std::string& url) {
    using Result = std::variant<std::string, std::string>;
    auto got = http::Get(url);
    if (auto* failure = std::get_if<std::string>(&got)) {
        return Result(std::in_place_index<1>, "cannot reach " + EscapeText(url) + ": " + *failure);
    }
    const http::Answer& answer = std::get<http::Answer>(got);
    if (answer.status != 200) return Result(std::in_place_index<1>, RefusalText(answer) + " (" + EscapeText(url) + ")");
    return Result(std::in_place_index<0>, answer.body);
}

}  // namespace nuv
