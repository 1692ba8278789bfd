#include "support/recordings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <variant>

#include "console/script/key_script.h"
#include "headless/headless_run.h"
#include "support/file_text.h"
#include "support/recorded_game.h"

namespace nuv::testing {

std::string FixtureRecording(const std::string& name) {
    return ReadFileText(std::string(NUV_SOURCE_DIR) + "/tests/web/fixtures/" + name);
}

std::string StandingRecording(std::uint32_t seed, int games) {
    std::string text = "# nuv recording 1\n# seed " + std::to_string(seed) + "\n# speed 5\n200 Right\n";
    // ENTER at each replay prompt starts the next game, whose field waits for
    // a key; one game of standing still lasts well under a minute of the clock.
    for (int game = 1; game < games; ++game) {
        text += std::to_string(game * 600'000) + " Enter\n";
        text += std::to_string(game * 600'000 + 200) + " Right\n";
    }
    return text;
}

std::string LongRecording(std::uint32_t seed) {
    std::string text = "# nuv recording 1\n# seed " + std::to_string(seed) + "\n# speed 5\n200 Right\n";
    for (int game = 1; game < 3420; ++game) {
        text += std::to_string(game * 10'000) + " Enter\n";
        text += std::to_string(game * 10'000 + 200) + " Right\n";
    }
    return text;
}

std::string RecordedSession(std::uint32_t seed, const std::string& steps) {
    return RecordGame("10 5\n20 " + steps + "\n8000 Enter\n8100 " + steps + "\n", seed);
}

std::string SessionThroughGame(const std::string& session, int game) {
    const std::size_t check = session.find("# check final game " + std::to_string(game) + " ");
    EXPECT_NE(check, std::string::npos) << session;
    return check == std::string::npos ? session : session.substr(0, session.find('\n', check) + 1);
}

std::string WaitingKeysRecording(std::size_t lines, std::size_t perMs) {
    std::string text = "# nuv recording 1\n# seed 3\n# speed 5\n";
    for (std::size_t i = 0; i < lines; ++i) text += std::to_string(1 + i / perMs) + " a\n";
    return text;
}

std::string PastTheLimitRecording() { return "# nuv recording 1\n# seed 3\n# speed 5\n200 Right\n36001000 Enter\n"; }

nlohmann::json HeadlessReport(const std::string& recording) {
    const KeyScript script = std::get<KeyScript>(ReadScript(recording));
    headless::RunOptions options;
    options.seed = script.seed.value_or(0);
    options.speed = script.speed;
    std::ostringstream report;
    headless::RunHeadless(options, script.keys, report);
    return nlohmann::json::parse(report.str());
}

}  // namespace nuv::testing
