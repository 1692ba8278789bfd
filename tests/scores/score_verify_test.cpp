// An entry whose recording is gone, is a folder or holds a bad line fails its
// check with the reason, and the two kinds stay apart: a file that cannot be
// opened or read is named as unreadable, a line of it as refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/message_text.h"
#include "replay/recording_replay.h"
#include "scores/score_listing.h"
#include "support/recorded_game.h"

namespace nuv {
namespace {

namespace fs = std::filesystem;

TEST(VerifyEntry, NamesARecordingThatCannotBeReadApartFromOneThatIsRefused) {
    const std::string folder = ::testing::TempDir() + "nuv_verify_" + std::to_string(::getpid());
    fs::remove_all(folder);
    fs::create_directories(folder + "/a folder");
    std::ofstream(folder + "/bad.rec") << "# nuv recording 1\n# seed 5\n20 Bogus\n";
    struct Case {
        const char* name;
        std::string session;
        std::string startsWith;
    };
    const Case cases[] = {
        {"missing", folder + "/missing.rec", "its recording cannot be read: " + SystemReason(ENOENT)},
        {"a folder", folder + "/a folder", "its recording cannot be read: "},
        {"a bad line", folder + "/bad.rec", "its recording is refused: line 3: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreEntry entry;
        entry.game = 1;
        entry.session = c.session;
        const std::optional<std::string> fault = VerifyEntry(entry);
        ASSERT_TRUE(fault);
        EXPECT_TRUE(fault->starts_with(c.startsWith)) << *fault;
    }
    fs::remove_all(folder);
}

// A check line that the game does not meet: the recording was edited, or
// another build of the game made it; its version line, when it has one, is
// quoted so that the reader can tell which.
TEST(VerifyEntry, CallsARecordingThatPartsFromItsCheckLineChangedNamingItsVersionLine) {
    const std::string folder = ::testing::TempDir() + "nuv_verify_parted_" + std::to_string(::getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string unmet = "# check final game 1 difficulty 1 level 9 score 1 covered 0 clock 1\n";
    struct Case {
        const char* name;
        std::string head;
        std::string fault;
    };
    const Case cases[] = {
        {"with a version line", "# version nuv 0.9\n",
         "its recording is changed, or made by another version of the game, at line 4 (it says '# version nuv "
         "0.9')"},
        {"a version line ending in CR LF, as a text file on Windows", "# version nuv 0.9\r\n",
         "its recording is changed, or made by another version of the game, at line 4 (it says '# version nuv "
         "0.9')"},
        {"a version line with a control byte", "# version nuv\x1b[2J\n",
         "its recording is changed, or made by another version of the game, at line 4 (it says '# version "
         "nuv\\x1b[2J')"},
        {"without one: no parenthesis", "",
         "its recording is changed, or made by another version of the game, at line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/parted.rec";
        // Binary, so that the bytes are the ones written here on every system.
        std::ofstream(path, std::ios::trunc | std::ios::binary) << "# nuv recording 1\n# seed 5\n" << c.head << unmet;
        ScoreEntry entry;
        entry.game = 1;
        entry.session = path;
        EXPECT_EQ(VerifyEntry(entry), c.fault);
    }
    fs::remove_all(folder);
}

// An entry of the recorded game, as the keeper makes it: its results from the
// replay, and the digest of the recording through its final score.
ScoreEntry EntryOf(const std::string& recording, const std::string& path) {
    const ReplayOutcome outcome = ReplayRecording(nuv::testing::ReadScriptText(recording));
    EXPECT_EQ(outcome.games.size(), 1u);
    ScoreEntry entry;
    if (outcome.games.empty()) return entry;
    const ReplayedGame& game = outcome.games.front();
    entry.difficulty = game.difficulty;
    entry.score = game.score;
    entry.level = game.level;
    entry.coveredShare = game.coveredShare;
    entry.game = game.game;
    entry.session = path;
    ByteDigest digest;
    digest.Add(recording);
    entry.proof = BytesProof{digest.Bytes(), digest.Hex()};
    return entry;
}

// nuv keeps scores however long its session ran; verification replays the
// same way, with no limit on the game's clock. A limit set short here shows
// what a limit did: it cut the replay before the game it was to prove.
TEST(VerifyEntry, AGameLongerThanALimitOfPlayIsStillProved) {
    const std::string recording = nuv::testing::RecordGame("10 5\n20 Right\n", 5);
    const KeyScript script = nuv::testing::ReadScriptText(recording);
    ASSERT_FALSE(script.checks.empty());
    const ReplayOutcome limited = ReplayRecording(script, std::int64_t{1000});
    EXPECT_EQ(limited.end, "timeout");
    EXPECT_TRUE(limited.games.empty());

    const std::string path = ::testing::TempDir() + "nuv_verify_long_" + std::to_string(::getpid()) + ".rec";
    std::ofstream(path, std::ios::binary) << recording;
    EXPECT_EQ(VerifyEntry(EntryOf(recording, path)), std::nullopt);
    fs::remove(path);
}

// The entry names the very bytes it was kept from: what the session wrote
// after them proves nothing either way, and a file that no longer begins with
// them is changed, never proved, even by another recording of the same result.
TEST(VerifyEntry, AnEntrysProofFindsItsRecordingChangedCutOrReplaced) {
    const std::string recording = nuv::testing::RecordGame("10 5\n20 Right\n", 5);
    const std::string other = nuv::testing::RecordGame("10 5\n20 Right\n", 6);
    ASSERT_NE(recording, other);
    std::string edited = recording;
    edited.replace(edited.find("# version nuv test"), 18, "# version nuv tesT");
    const std::string path = ::testing::TempDir() + "nuv_verify_proof_" + std::to_string(::getpid()) + ".rec";
    const ScoreEntry entry = EntryOf(recording, path);
    ASSERT_TRUE(entry.proof);
    const std::string changed = "its recording is changed since the score was kept: ";
    struct Case {
        const char* name;
        std::string file;
        std::optional<std::string> fault;
    };
    const Case cases[] = {
        {"as kept", recording, std::nullopt},
        {"written on after it, even a line no reader takes", recording + "100 Left\nnot a line\n", std::nullopt},
        {"a byte changed", edited,
         changed + "its first " + std::to_string(entry.proof->bytes) + " bytes are not those the score was kept from"},
        {"cut short", recording.substr(0, 40),
         changed + "it holds 40 bytes of the " + std::to_string(entry.proof->bytes) + " it had"},
        {"replaced by another session's recording", other + std::string(recording.size(), '#') + "\n",
         changed + "its first " + std::to_string(entry.proof->bytes) + " bytes are not those the score was kept from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
        EXPECT_EQ(VerifyEntry(entry), c.fault);
    }
    fs::remove(path);
}

}  // namespace
}  // namespace nuv
