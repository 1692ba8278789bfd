// Scores that last, as the built nuv keeps them: games played to their final
// score in a pseudo-terminal land in the table with the session recording that
// replays to them; a changed recording is found; a damaged table is kept
// aside and a folder that cannot be written costs no game.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "badday/game_stages.h"
#include "console/core/state_storage.h"
#include "scores/score_table.h"
#include "support/file_text.h"
#include "support/recorded_game.h"

namespace nuv::badday {
namespace {

namespace fs = std::filesystem;
using nuv::testing::ReadFileText;

class ScoresSession : public ::testing::Test {
protected:
    void SetUp() override {
        state_ = ::testing::TempDir() + "nuv_scores_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(state_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(state_, fs::perms::owner_all, ignored);
        fs::remove_all(state_, ignored);
    }

    // The sessions' options with their state folder in `stateHome`.
    static SessionOptions InState(const std::string& stateHome) {
        SessionOptions options;
        std::erase_if(options.environment,
                      [](const std::string& entry) { return entry.starts_with("XDG_STATE_HOME="); });
        options.environment.push_back("XDG_STATE_HOME=" + stateHome);
        return options;
    }

    // Starts the session with files limited to `bytes` (RLIMIT_FSIZE), which
    // it inherits; the test's own limit is put back at once.
    static bool StartWithFilesUpTo(PtySession& session, rlim_t bytes) {
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit limit = before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool started = session.Start();
        setrlimit(RLIMIT_FSIZE, &before);
        return started;
    }

    // A game at difficulty 5 played until its lives are gone, then "N".
    ExitResult PlayOneGame(const std::string& stateHome, std::vector<std::string> arguments = {}) {
        SessionOptions options = InState(stateHome);
        options.arguments = std::move(arguments);
        PtySession session(options);
        EXPECT_TRUE(session.Start()) << session.Failure();
        EXPECT_TRUE(Reach(session, Stage::ReplayPrompt));
        session.Type("n");
        const ExitResult result = session.WaitForExit();
        errors_ = session.Errors();
        return result;
    }

    // nuv with these arguments and no terminal at all: its standard output and exit code.
    std::pair<std::string, int> Command(const std::string& arguments) const {
        const std::string command =
            "XDG_STATE_HOME='" + state_ + "' '" + NUV_BINARY_DIR + "/nuv' " + arguments + " </dev/null 2>&1";
        std::string out;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        const int status = ::pclose(pipe);
        return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    ScoreTable Table() const {
        const auto read = ReadScoreTable(ReadFileText(state_ + "/nuv/scores.txt"));
        EXPECT_TRUE(std::holds_alternative<ScoreTable>(read)) << std::get<std::string>(read);
        return std::holds_alternative<ScoreTable>(read) ? std::get<ScoreTable>(read) : ScoreTable{};
    }

    std::string state_;
    std::string errors_;
};

// With nothing kept, a check of the table says so rather than pass in silence.
TEST_F(ScoresSession, NoScoresYetIsSaid) {
    const auto [verified, code] = Command("--verify-scores");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(verified, "no scores are kept yet\n");
    const auto [listing, listed] = Command("--scores --speed 4");
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(listing, "Difficulty 4\n     no games yet\n");
}

TEST_F(ScoresSession, GamesPlayedToTheirEndAreListedWithRecordingsThatReplayToTheirScores) {
    for (const char* name : {"ada", "bob"}) {
        SCOPED_TRACE(name);
        const ExitResult result = PlayOneGame(state_, {"--name", name});
        EXPECT_EQ(result.ShellStatus(), 0);
        EXPECT_EQ(errors_, "");
    }
    // --name takes no control byte, but a table written by hand (or before
    // names were checked) may hold one: the listing still shows it escaped.
    const std::string tablePath = state_ + "/nuv/scores.txt";
    std::string tableText = ReadFileText(tablePath);
    const std::size_t bob = tableText.find("\tbob\t");
    ASSERT_NE(bob, std::string::npos) << tableText;
    tableText.replace(bob, 5, "\tbob\\x1b[2J\t");
    std::ofstream(tablePath, std::ios::binary | std::ios::trunc) << tableText;
    const ScoreTable table = Table();
    ASSERT_EQ(table.entries.size(), 2u);
    for (const ScoreEntry& entry : table.entries) {
        EXPECT_EQ(entry.difficulty, 5);
        EXPECT_EQ(entry.game, 1);
        EXPECT_EQ(entry.level, 1);
        EXPECT_TRUE(entry.session.starts_with(state_ + "/nuv/session-")) << entry.session;
        EXPECT_NE(ReadFileText(entry.session).find("# check final game 1 difficulty 5 level 1"), std::string::npos);
    }

    const auto [listing, listed] = Command("--scores");
    EXPECT_EQ(listed, 0);
    EXPECT_NE(listing.find("Difficulty 5\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find('\x1b'), std::string::npos) << "no control byte reaches the terminal";
    EXPECT_NE(listing.find("bob\\x1b[2J"), std::string::npos) << listing;
    for (const ScoreEntry& entry : table.entries) {
        EXPECT_NE(listing.find("  game 1  " + entry.session + "\n"), std::string::npos) << listing;
    }
    const auto [verified, allGood] = Command("--verify-scores");
    EXPECT_EQ(allGood, 0) << verified;
    EXPECT_EQ(std::count(verified.begin(), verified.end(), '\n'), 2) << verified;
    EXPECT_EQ(verified.find("FAILED"), std::string::npos) << verified;

    // One recording changed: its final score no longer follows from its keys.
    const std::string changed = table.entries[1].session;
    std::string text = ReadFileText(changed);
    const std::size_t check = text.find("# check final");
    ASSERT_NE(check, std::string::npos);
    text.insert(check, "100 Left\n");
    std::ofstream(changed, std::ios::binary | std::ios::trunc) << text;
    const auto [found, anyBad] = Command("--verify-scores");
    EXPECT_EQ(anyBad, 1) << found;
    EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 2) << found;
    const std::size_t failed = found.find("FAILED");
    ASSERT_NE(failed, std::string::npos) << found;
    EXPECT_NE(found.find(changed, found.rfind('\n', failed) + 1), std::string::npos) << found;
}

TEST_F(ScoresSession, TwoGamesEndingSideBySideInTwoTerminalsAreBothKept) {
    fs::create_directories(state_);
    const std::string copy = state_ + "/copy.rec";
    std::vector<std::unique_ptr<PtySession>> sessions;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--name", "left", "--record", copy}, std::vector<std::string>{"--name", "right"}}) {
        SessionOptions options = InState(state_);
        options.arguments = arguments;
        sessions.push_back(std::make_unique<PtySession>(options));
        ASSERT_TRUE(sessions.back()->Start()) << sessions.back()->Failure();
    }
    // Both games run at once; each waits at its replay prompt until the other is there too.
    for (auto& session : sessions) ASSERT_TRUE(Reach(*session, Stage::ReplayPrompt));
    for (auto& session : sessions) session->Type("n");
    for (auto& session : sessions) {
        EXPECT_EQ(session->WaitForExit().ShellStatus(), 0);
        EXPECT_EQ(session->Errors(), "");
    }
    const ScoreTable table = Table();
    ASSERT_EQ(table.entries.size(), 2u);
    std::set<std::string> names;
    for (const ScoreEntry& entry : table.entries) names.insert(entry.name);
    EXPECT_EQ(names, (std::set<std::string>{"left", "right"}));
    // --record still writes its copy, line for line the session's own recording.
    const ScoreEntry& left = table.entries[0].name == "left" ? table.entries[0] : table.entries[1];
    EXPECT_EQ(ReadFileText(copy), ReadFileText(left.session));
    const auto [verified, allGood] = Command("--verify-scores");
    EXPECT_EQ(allGood, 0) << verified;
}

TEST_F(ScoresSession, ADamagedTableIsKeptAsideAndTheGameStillPlays) {
    fs::create_directories(state_ + "/nuv");
    std::ofstream(state_ + "/nuv/scores.txt") << "# nuv scores 7\n";
    const ExitResult result = PlayOneGame(state_);
    EXPECT_EQ(result.ShellStatus(), 0);
    EXPECT_NE(errors_.find("could not be read (line 1: a score table of format 7"), std::string::npos) << errors_;
    EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1) << errors_;
    EXPECT_EQ(Table().entries.size(), 1u);
    int kept = 0;
    for (const auto& file : fs::directory_iterator(state_ + "/nuv")) {
        if (file.path().filename().string().starts_with("scores.txt.unreadable-")) {
            ++kept;
            EXPECT_EQ(ReadFileText(file.path().string()), "# nuv scores 7\n");
        }
    }
    EXPECT_EQ(kept, 1);
}

TEST_F(ScoresSession, AStateFolderThatCannotBeWrittenCostsNoGameAndSaysSoAtExit) {
    // A file where the state folder should be: refused to every user alike.
    std::ofstream(state_) << "not a folder";
    const ExitResult result = PlayOneGame(state_);
    EXPECT_EQ(result.ShellStatus(), 0);
    EXPECT_TRUE(errors_.starts_with("nuv: the score was not kept: ")) << errors_;
    EXPECT_NE(errors_.find(state_), std::string::npos) << errors_;
    EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1) << errors_;
    fs::remove(state_);
}

TEST_F(ScoresSession, AScoreItsStoppedSessionRecordingDoesNotHoldIsNotKept) {
    SessionOptions options = InState(state_);
    PtySession session(options);
    // A size limit that the session recording passes after its head.
    const bool started = StartWithFilesUpTo(session, 200);
    ASSERT_TRUE(started) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::ReplayPrompt));
    session.Type("n");
    EXPECT_EQ(session.WaitForExit().ShellStatus(), 0);
    const std::string errors = session.Errors();
    // The path is the state folder's session file, cut as a message cuts a long name.
    EXPECT_TRUE(errors.starts_with("nuv: the score was not kept: game 1: the recording '" + state_.substr(0, 20)))
        << errors;
    EXPECT_NE(errors.find("stopped: File too large\n"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(state_ + "/nuv/scores.txt"));
}

// The session file changed under a running game, each way: from then on the
// session keeps no score, the panel says so at once (at the next line the
// recording would write), and the exit names the game and why.
TEST_F(ScoresSession, ASessionFileChangedDuringPlayKeepsNoScoreAndSaysSo) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;
        const char* why;
    };
    const Case cases[] = {
        {"removed", [](const std::string& path) { fs::remove(path); }, "stopped: it was removed\n"},
        {"cut short", [](const std::string& path) { fs::resize_file(path, 10); },
         "stopped: it was cut short (10 of the "},
        {"replaced",
         [](const std::string& path) {
             std::ofstream(path + ".other", std::ios::binary) << "# nuv recording 1\n";
             fs::rename(path + ".other", path);
         },
         "stopped: it was replaced by another file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(state_);
        SessionOptions options = InState(state_);
        options.columns = 160;
        PtySession session(options);
        ASSERT_TRUE(session.Start()) << session.Failure();
        ASSERT_TRUE(Reach(session, Stage::MidGame));
        std::string path;
        for (const auto& file : fs::directory_iterator(state_ + "/nuv")) {
            if (file.path().filename().string().starts_with("session-")) path = file.path().string();
        }
        ASSERT_FALSE(path.empty());
        c.change(path);
        const std::size_t mark = session.OutputSize();
        session.Type("x");
        EXPECT_TRUE(session.WaitFor("Recording stopped: no score is kept", mark)) << Printable(session.Output());
        ASSERT_TRUE(session.WaitFor(kReplayPrompt, mark));
        session.Type("n");
        EXPECT_EQ(session.WaitForExit().ShellStatus(), 0);
        const std::string errors = session.Errors();
        EXPECT_TRUE(errors.starts_with("nuv: the score was not kept: game 1: the recording '")) << errors;
        EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_FALSE(fs::exists(state_ + "/nuv/scores.txt"));
    }
}

// A table lock that another program holds: the game says that it waits, then
// gives up after its bound and says what was lost; a signal during the wait
// says it too, on its way out.
TEST_F(ScoresSession, ATableLockHeldElsewhereIsWaitedForABoundedTimeAndTheLossIsSaid) {
    for (const bool signalled : {false, true}) {
        SCOPED_TRACE(signalled ? "SIGTERM during the wait" : "the wait runs out");
        fs::remove_all(state_);
        fs::create_directories(state_ + "/nuv");
        auto held = storage::LockFile(state_ + "/nuv/scores.lock", true);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<storage::FileLock>>(held));
        SessionOptions options = InState(state_);
        PtySession session(options);
        ASSERT_TRUE(session.Start()) << session.Failure();
        ASSERT_TRUE(Reach(session, Stage::MidGame));
        ASSERT_TRUE(session.WaitFor("waiting for another NUV to save its score")) << Printable(session.Output());
        if (signalled) {
            session.Signal(SIGTERM);
            EXPECT_EQ(session.WaitForExit().ShellStatus(), 128 + SIGTERM);
            EXPECT_EQ(session.Errors(),
                      "nuv: the score was not kept: game 1: the program ended while it waited for the score "
                      "table's lock\n");
        } else {
            ASSERT_TRUE(session.WaitFor(kReplayPrompt));
            session.Type("n");
            EXPECT_EQ(session.WaitForExit().ShellStatus(), 0);
            EXPECT_EQ(session.Errors(), "nuv: the score was not kept: game 1: the score table's lock \"" + state_ +
                                            "/nuv/scores.lock\" was held by another program for 10 s\n");
        }
        EXPECT_FALSE(fs::exists(state_ + "/nuv/scores.txt"));
    }
}

// A disk on which not one byte can be written: no empty session file is left.
TEST_F(ScoresSession, ADiskThatTakesNoByteLeavesNoEmptySessionFile) {
    fs::create_directories(state_ + "/nuv");
    SessionOptions options = InState(state_);
    PtySession session(options);
    const bool started = StartWithFilesUpTo(session, 0);
    ASSERT_TRUE(started) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::ReplayPrompt));
    session.Type("n");
    EXPECT_EQ(session.WaitForExit().ShellStatus(), 0);
    EXPECT_TRUE(session.Errors().starts_with("nuv: the score was not kept: game 1: the recording '"))
        << session.Errors();
    for (const auto& file : fs::directory_iterator(state_ + "/nuv")) {
        EXPECT_FALSE(file.path().filename().string().starts_with("session-")) << file.path();
    }
}

TEST_F(ScoresSession, AReplayThatPartsFromItsRecordingSaysAtWhichLineAndWhichVersionMadeIt) {
    std::string recording = nuv::testing::RecordGame("10 5\n20 Right\n", 5);
    const std::size_t check = recording.find("# check final");
    ASSERT_NE(check, std::string::npos) << recording;
    const int line = static_cast<int>(std::count(recording.begin(), recording.begin() + check, '\n')) + 1;
    recording.replace(recording.find(" score ", check), 7, " score 9");
    fs::create_directories(state_);
    const std::string path = state_ + "/changed.rec";
    std::ofstream(path, std::ios::binary) << recording;

    SessionOptions options;
    options.arguments = {"--replay", path};
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    const ExitResult result = session.WaitForExit();
    EXPECT_EQ(result.ShellStatus(), 1);
    EXPECT_EQ(session.Errors(), "nuv: the recording is changed, or made by another version of the game, at line " +
                                    std::to_string(line) + " (it says '# version nuv test')\n");
}

}  // namespace
}  // namespace nuv::badday
