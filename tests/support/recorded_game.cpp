#include "support/recorded_game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "console/core/console.h"
#include "console/memory/memory_console.h"
#include "console/recording/console_recorder.h"
#include "console/files/recording_file.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"
#include "support/file_text.h"

namespace nuv::testing {

KeyScript ReadScriptText(const std::string& text) {
    auto read = ReadScript(text);
    if (const auto* error = std::get_if<ScriptError>(&read)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<KeyScript>(read);
}

std::string RecordGame(const std::string& script, std::uint32_t seed) {
    MemoryConsole real(seed);
    for (const ScriptedKey& line : ReadScriptText(script).keys) real.QueueScripted(line);
    static int count = 0;
    const std::string path =
        ::testing::TempDir() + "nuv_recorded_" + std::to_string(::getpid()) + "_" + std::to_string(++count);
    auto created = RecordingFile::Create(path, true);
    RecordingFile& file = *std::get<std::unique_ptr<RecordingFile>>(created);
    {
        ConsoleRecorder recorder(real, file, RecordingHead{std::nullopt, std::nullopt, "nuv test", "today"});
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
    file.Close();
    std::string text = ReadFileText(path);
    std::remove(path.c_str());
    return text;
}

}  // namespace nuv::testing
