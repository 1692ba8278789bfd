// Pruning the session recordings: the ones a score names, the last few and
// those a running session holds stay; the others go, oldest first, and the
// folder is kept under its size.
#include "scores/session_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "console/core/state_storage.h"

namespace nuv {
namespace {

namespace fs = std::filesystem;

class SessionFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "nuv_sessions_" + std::to_string(::getpid());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Fifteen sessions, a minute apart, 1000 bytes each.
        for (int i = 0; i < 15; ++i) {
            std::ofstream(Path(i)) << std::string(1000, 'x');
        }
        std::ofstream(folder_ + "/scores.txt") << "not a session\n";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Name(int i) const { return "session-20261225-11" + std::to_string(10 + i) + "00-42.rec"; }
    std::string Path(int i) const { return folder_ + "/" + Name(i); }
    std::set<std::string> Left() const {
        std::set<std::string> names;
        for (const auto& file : fs::directory_iterator(folder_)) names.insert(file.path().filename().string());
        return names;
    }

    std::string folder_;
};

TEST_F(SessionFilesTest, TheNeededTheLastTenAndTheHeldStayTheRestGoOldestFirst) {
    ScoreTable table;
    table.entries.push_back({3, 10, 1, "1.00", "2026-12-25 11:14:22", 1, "ada", "nuv 1.1", Path(1), {}});
    auto held = storage::LockFile(Path(3), false);
    ASSERT_NE(std::get<std::unique_ptr<storage::FileLock>>(held), nullptr);

    const std::vector<std::string> removed = PruneSessions(folder_, table);
    EXPECT_EQ(removed, (std::vector<std::string>{Name(0), Name(2), Name(4)}));
    std::set<std::string> expected = {"scores.txt", Name(1), Name(3)};
    for (int i = 5; i < 15; ++i) expected.insert(Name(i));
    EXPECT_EQ(Left(), expected);
}

TEST_F(SessionFilesTest, AFolderOverItsSizeLosesTheOldestOfTheLastTenButNeverANeededOrHeldOne) {
    ScoreTable table;
    table.entries.push_back({3, 10, 1, "1.00", "2026-12-25 11:14:22", 1, "ada", "nuv 1.1", Path(6), {}});
    auto held = storage::LockFile(Path(7), false);
    PruneLimits limits;
    limits.folderBytes = 5500;  // room for five sessions
    PruneSessions(folder_, table, limits);
    std::set<std::string> expected = {"scores.txt", Name(6), Name(7)};
    for (int i = 12; i < 15; ++i) expected.insert(Name(i));
    EXPECT_EQ(Left(), expected);
}

// A table set aside still proves its entries: the sessions it names stay,
// however damaged it is, and so do those named from outside (a queue).
TEST_F(SessionFilesTest, TheSessionsThatASetAsideTableOrTheCallerNamesStay) {
    std::ofstream(folder_ + "/scores.txt.unreadable-20261225-111422-1", std::ios::binary)
        << "# nuv scores 9\nentry\t3\t10\t1\t1.00\t2026-12-25 11:14:22\t1\tada\tnuv 1.1\t" << Path(0)
        << "\nnot an entry\nentry\t3\t10\t1\t1.00\t2026-12-25 11:14:22\t1\tada\tnuv 1.1\t" << Path(2) << "\n";
    const std::vector<std::string> removed = PruneSessions(folder_, ScoreTable{}, {}, {Path(4)});
    EXPECT_EQ(removed, (std::vector<std::string>{Name(1), Name(3)}));
}

// Session files carry the folder's sequence number: the newest session is the
// one started last, even when the clock was set back a year before it.
TEST_F(SessionFilesTest, TheClockSetBackDoesNotMakeTheNewestSessionTheOldest) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Twelve sessions in the order they started; the last two with the clock a year back.
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) {
        const std::string year = i <= 10 ? "2026" : "2025";
        names.push_back("session-" + year + "1225-1110" + std::to_string(10 + i) + "-42-" + std::to_string(i) + ".rec");
        std::ofstream(folder_ + "/" + names.back()) << "x";
    }
    // A session of an older version, without a number, counts as older than all.
    std::ofstream(folder_ + "/session-20271225-111000-42.rec") << "x";
    EXPECT_EQ(PruneSessions(folder_, ScoreTable{}),
              (std::vector<std::string>{"session-20271225-111000-42.rec", names[0], names[1]}));
    const std::string next = NewSessionPath(folder_, 4711);
    EXPECT_TRUE(next.ends_with("-4711-13.rec")) << next;
}

}  // namespace
}  // namespace nuv
