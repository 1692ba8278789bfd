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
#include "scores/score_listing.h"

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

}  // namespace
}  // namespace nuv
