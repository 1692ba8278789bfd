// The score table's file on a bad day: killed in the middle of a write, two
// games ending at once, a table that is not ours, a folder that cannot be written.
#include "scores/score_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>
#include <fstream>
#include <string>

#include "support/file_text.h"

namespace nuv {
namespace {

namespace fs = std::filesystem;
using nuv::testing::ReadFileText;

ScoreEntry Entry(int score, const std::string& session = "/tmp/s.rec") {
    return {3, score, 1, "12.50", "2026-12-25 11:14:22", 1, "ada", "nuv 1.1", session, {}};
}

class ScoreStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("nuv_store_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    ScoreTable Table() const {
        const auto read = ScoreStore(folder_.string()).Read();
        EXPECT_TRUE(std::holds_alternative<ScoreTable>(read)) << std::get<std::string>(read);
        return std::holds_alternative<ScoreTable>(read) ? std::get<ScoreTable>(read) : ScoreTable{};
    }

    // Runs `child` in a process of its own; its wait status.
    template <typename Child>
    static int InChild(Child child) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            child();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    fs::path folder_;
};

TEST_F(ScoreStoreTest, AKillAtEachStepOfTheWriteLeavesTheOldTableOrTheNewOne) {
    const storage::WriteStep steps[] = {storage::WriteStep::TemporaryCreated, storage::WriteStep::TemporaryWritten,
                                        storage::WriteStep::TemporaryFlushed, storage::WriteStep::Renamed,
                                        storage::WriteStep::FolderFlushed};
    ASSERT_FALSE(ScoreStore(folder_.string()).Add(Entry(100)).notKept);
    std::size_t expected = 1;
    for (const storage::WriteStep step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        const int status = InChild([&] {
            ScoreStoreHooks hooks;
            hooks.write = [step](storage::WriteStep done) {
                if (done == step) ::kill(::getpid(), SIGKILL);
                return 0;
            };
            ScoreStore(folder_.string(), hooks).Add(Entry(200 + static_cast<int>(step)));
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        // Killed after the rename, the new table is there; before it, the old one.
        if (step >= storage::WriteStep::Renamed) ++expected;
        EXPECT_EQ(Table().entries.size(), expected);
    }
    // What a killed writer left beside the table does not stop the next one.
    EXPECT_EQ(ScoreStore(folder_.string()).Add(Entry(50)).rank, static_cast<int>(expected) + 1);
    EXPECT_EQ(Table().entries.size(), expected + 1);
    // ... and the next writer removes what the killed ones left.
    for (const auto& file : fs::directory_iterator(folder_)) {
        EXPECT_FALSE(file.path().filename().string().starts_with(kTemporaryPrefix)) << file.path();
    }
}

TEST_F(ScoreStoreTest, TwoGamesEndingAtOnceBothKeepTheirEntriesRoundAfterRound) {
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        pid_t writers[2];
        for (int i = 0; i < 2; ++i) {
            writers[i] = ::fork();
            if (writers[i] == 0) {
                ::close(gate[1]);
                ScoreStoreHooks hooks;
                // Both wait here until the test closes the gate: they then
                // read, merge and write at the same moment.
                hooks.beforeLock = [&] {
                    char byte;
                    while (::read(gate[0], &byte, 1) < 0) {
                    }
                };
                const ScoreAddition added =
                    ScoreStore(folder_.string(), hooks).Add(Entry(1000 + round * 2 + i, "/tmp/w" + std::to_string(i)));
                ::_exit(added.rank == 1 || added.rank == 2 ? 0 : 1);
            }
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (const pid_t writer : writers) {
            int status = 0;
            ::waitpid(writer, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const ScoreTable table = Table();
        ASSERT_GE(table.entries.size(), 2u);
        const int top = table.entries[0].score;
        const int second = table.entries[1].score;
        EXPECT_EQ(top, 1000 + round * 2 + 1);
        EXPECT_EQ(second, 1000 + round * 2);
    }
}

TEST_F(ScoreStoreTest, AnUnreadableTableIsKeptAsideAndANewOneStarted) {
    const std::string cases[] = {"damaged\x01\n", "# nuv scores 9\n", "{\"scores\": []}\n"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const std::string table = (folder_ / kScoreTableName).string();
        std::ofstream(table, std::ios::binary) << text;
        const ScoreAddition added = ScoreStore(folder_.string()).Add(Entry(100));
        EXPECT_EQ(added.rank, 1);
        ASSERT_TRUE(added.setAside);
        EXPECT_NE(added.setAside->find("line 1: "), std::string::npos) << *added.setAside;
        EXPECT_EQ(Table().entries.size(), 1u);
        int kept = 0;
        for (const auto& file : fs::directory_iterator(folder_)) {
            if (file.path().filename().string().rfind("scores.txt.unreadable-", 0) == 0) {
                ++kept;
                EXPECT_EQ(ReadFileText(file.path().string()), text);
                EXPECT_NE(added.setAside->find(file.path().string()), std::string::npos);
            }
        }
        EXPECT_EQ(kept, 1);
    }
}

TEST_F(ScoreStoreTest, AFolderThatCannotBeWrittenKeepsNoEntryAndSaysWhy) {
    // A file where the folder should be: refused by the system for every
    // user, the superuser too, unlike a folder without write permission.
    std::ofstream(folder_.string()) << "not a folder";
    const ScoreAddition added = ScoreStore((folder_ / "nuv").string()).Add(Entry(100));
    EXPECT_EQ(added.rank, 0);
    ASSERT_TRUE(added.notKept);
    EXPECT_NE(added.notKept->find(folder_.string()), std::string::npos) << *added.notKept;
    fs::remove(folder_);
    if (::geteuid() != 0) {
        fs::create_directories(folder_);
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
        const ScoreAddition readOnly = ScoreStore(folder_.string()).Add(Entry(100));
        fs::permissions(folder_, fs::perms::owner_all);
        ASSERT_TRUE(readOnly.notKept);
        EXPECT_NE(readOnly.notKept->find("Permission denied"), std::string::npos) << *readOnly.notKept;
    }
}

// With the clock stopped, set-asides still never replace one another; past
// five, the oldest go, whatever their stamps say.
TEST_F(ScoreStoreTest, SetAsidesInOneSecondKeepEachTableAndOnlyTheNewestFiveStay) {
    ScoreStoreHooks hooks;
    hooks.now = [] { return std::string("2026-12-25 11:14:22"); };
    const std::string table = (folder_ / kScoreTableName).string();
    std::vector<std::string> told;
    for (int i = 1; i <= 7; ++i) {
        fs::create_directories(folder_);
        std::ofstream(table, std::ios::binary | std::ios::trunc) << "# nuv scores 9\n" << i << "\n";
        const ScoreAddition added = ScoreStore(folder_.string(), hooks).Add(Entry(100));
        ASSERT_TRUE(added.setAside);
        told.push_back(*added.setAside);
    }
    // The i-th set-aside holds the i-th damaged table, and its message names it.
    const std::vector<std::string> left = SetAsideTables(folder_.string());
    ASSERT_EQ(left.size(), 5u);
    for (std::size_t k = 0; k < left.size(); ++k) {
        const int i = static_cast<int>(k) + 3;
        EXPECT_EQ(left[k], "scores.txt.unreadable-20261225-111422-" + std::to_string(i));
        EXPECT_EQ(ReadFileText((folder_ / left[k]).string()), "# nuv scores 9\n" + std::to_string(i) + "\n");
        EXPECT_NE(told[k + 2].find((folder_ / left[k]).string()), std::string::npos) << told[k + 2];
    }
}

// A writer killed between its write and its rename leaves its temporary; the
// next writer removes it, and leaves one whose writer still runs.
TEST_F(ScoreStoreTest, ATemporaryOfAWriterThatNoLongerRunsIsRemovedByTheNext) {
    fs::create_directories(folder_);
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string stale = (folder_ / (std::string(kTemporaryPrefix) + std::to_string(ended))).string();
    const std::string live = (folder_ / (std::string(kTemporaryPrefix) + std::to_string(::getppid()))).string();
    const std::string odd = (folder_ / (std::string(kTemporaryPrefix) + "x")).string();
    for (const std::string& path : {stale, live, odd}) std::ofstream(path) << "# nuv scores 1\n";
    EXPECT_EQ(ScoreStore(folder_.string()).Add(Entry(100)).rank, 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(odd));
    EXPECT_TRUE(fs::exists(live));
}

// The folder's flush fails after the rename: the new table may not last, so
// the game is not kept, and the table is put back as it was.
TEST_F(ScoreStoreTest, AFolderFlushThatFailsKeepsNoEntryAndPutsTheTableBack) {
    for (const bool hadTable : {false, true}) {
        SCOPED_TRACE(hadTable ? "over a table" : "the first table");
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        if (hadTable) {
            ASSERT_FALSE(ScoreStore(folder_.string()).Add(Entry(50)).notKept);
        }
        const std::string before = hadTable ? ReadFileText((folder_ / kScoreTableName).string()) : "";
        ScoreStoreHooks hooks;
        hooks.write = [](storage::WriteStep step) { return step == storage::WriteStep::FolderFlushed ? EIO : 0; };
        const ScoreAddition added = ScoreStore(folder_.string(), hooks).Add(Entry(100));
        EXPECT_EQ(added.rank, 0);
        ASSERT_TRUE(added.notKept);
        EXPECT_EQ(*added.notKept, "cannot flush the folder \"" + folder_.string() + "\": " + std::strerror(EIO));
        EXPECT_EQ(fs::exists(folder_ / kScoreTableName), hadTable);
        if (hadTable) {
            EXPECT_EQ(ReadFileText((folder_ / kScoreTableName).string()), before);
        }
    }
}

// A lock held elsewhere is waited for no longer than the bound, on the
// caller's clock, with word of it once; a lock let go in time is taken.
TEST_F(ScoreStoreTest, ALockHeldElsewhereIsWaitedForNoLongerThanTheBound) {
    fs::create_directories(folder_);
    std::optional<std::variant<std::unique_ptr<storage::FileLock>, std::string>> held =
        storage::LockFile((folder_ / kScoreLockName).string(), true);
    std::uint32_t clock = 0;
    int began = 0;
    LockWait wait;
    wait.limitMs = 1000;
    wait.began = [&] { ++began; };
    wait.clock = [&] { return clock; };
    wait.sleep = [&](int ms) {
        clock += static_cast<std::uint32_t>(ms);
        if (clock == 500 && began == 2) held.reset();
    };
    const ScoreAddition given = ScoreStore(folder_.string()).Add(Entry(100), &wait);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(clock, 1000u);
    EXPECT_EQ(given.rank, 0);
    ASSERT_TRUE(given.notKept);
    EXPECT_NE(given.notKept->find("was held by another program for 1 s"), std::string::npos) << *given.notKept;
    EXPECT_FALSE(fs::exists(folder_ / kScoreTableName));

    clock = 0;
    began = 1;  // the test's own signal: this time the lock goes at 500 ms
    const ScoreAddition taken = ScoreStore(folder_.string()).Add(Entry(100), &wait);
    EXPECT_EQ(began, 2);
    EXPECT_EQ(taken.rank, 1);
    EXPECT_FALSE(taken.notKept);
}

}  // namespace
}  // namespace nuv
