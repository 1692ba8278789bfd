#include "recorded_session.h"

#include <variant>

#include "console/core/console.h"
#include "console/memory/memory_console.h"
#include "console/recording/console_recorder.h"
#include "console/script/key_script.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"
#include "replay/recording_replay.h"

namespace nuv::bench {

namespace {

class TextLines final : public RecordingLines {
public:
    void WriteLine(const std::string& text) override { text_ += text + "\n"; }
    bool Failed() const override { return false; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

}  // namespace

std::string RecordedSession(int games, int difficulty, std::uint32_t seed, std::optional<std::uint32_t> headSeed) {
    std::string script;
    for (int k = 0; k < games; ++k) {
        const long start = 10L + 10'000L * k;
        if (k > 0) script += std::to_string(start - 5) + " y\n";
        script +=
            std::to_string(start) + " " + std::to_string(difficulty) + "\n" + std::to_string(start + 10) + " Right\n";
    }
    MemoryConsole real(seed, kNoClockLimit);
    const auto read = ReadScript(script);
    for (const ScriptedKey& line : std::get<KeyScript>(read).keys) real.QueueScripted(line);
    TextLines lines;
    {
        ConsoleRecorder recorder(real, lines, RecordingHead{headSeed, std::nullopt, "nuv bench", "today"});
        ResetGameState();
        UseConsolePlatform(recorder);
        try {
            InitConsole();
            RunGame({});
        } catch (const ProgramExit&) {
        } catch (const MemoryConsoleStop&) {
        }
        recorder.Finish();
    }
    return lines.Text();
}

}  // namespace nuv::bench
