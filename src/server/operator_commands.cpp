#include "server/operator_commands.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>

#include "base/message_text.h"
#include "server/player_name.h"

namespace nuv::server {

namespace {

constexpr std::string_view kLogPrefix = "nuv-server: ";

std::string NowText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string IdText(const GameId& id) {
    return std::to_string(id.recording) + (id.game ? ":" + std::to_string(*id.game) : std::string());
}

std::string QuotedName(const std::string& name) { return "'" + EscapeText(name) + "'"; }

}  // namespace

int RunOperatorCommands(ScoreStore& store, const ServerOptions& options, std::ostream& log) {
    int code = 0;
    for (const GameId& id : options.removeGames) {
        const std::vector<StoredGame> removed = store.RemoveGames(id.recording, id.game);
        if (removed.empty()) {
            log << kLogPrefix << "no game " << IdText(id) << " to remove: the table holds none\n";
            code = 1;
            continue;
        }
        for (const StoredGame& game : removed) {
            log << kLogPrefix << "removed game " << game.id << ":" << game.result.game << " (" << QuotedName(game.name)
                << ", score " << game.result.score << ", speed " << game.result.speed << ", seed " << game.result.seed
                << ", submitted " << game.submitted << ")\n";
        }
        if (!store.Recording(id.recording)) {
            log << kLogPrefix << "removed recording " << id.recording << ", which holds no other game\n";
        }
    }
    for (const std::string& name : options.barNames) {
        // Names compare case-folded: the bar holds every spelling the table
        // has of the name, and its comparison form, which the check of a new
        // submission's name looks for too.
        const std::string key = PlayerNameComparisonForm(name);
        std::vector<std::string> spellings{name};
        if (key != name) spellings.push_back(key);
        for (const std::string& submitted : store.SubmittedNames()) {
            if (PlayerNameComparisonForm(submitted) == key &&
                std::find(spellings.begin(), spellings.end(), submitted) == spellings.end()) {
                spellings.push_back(submitted);
            }
        }
        const std::string when = NowText();
        BarOutcome outcome = store.BarName(name, when);
        std::string others;
        for (std::size_t i = 1; i < spellings.size(); ++i) {
            const BarOutcome also = store.BarName(spellings[i], when);
            outcome.games += also.games;
            if (spellings[i] != key) others += (others.empty() ? "" : ", ") + QuotedName(spellings[i]);
        }
        log << kLogPrefix << (outcome.barredNow ? "barred the name " : "the name ") << QuotedName(name)
            << (others.empty() ? "" : " (and " + others + ")") << (outcome.barredNow ? "" : " was barred already")
            << ": it can submit no more, and its " << outcome.games
            << (outcome.games == 1 ? " game is" : " games are") << " hidden from the table\n";
    }
    log.flush();
    return code;
}

}  // namespace nuv::server
