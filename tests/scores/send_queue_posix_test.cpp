// The send queue: a session waits as one entry, its longest; a send removes
// it; a damaged line costs only itself; and pruning keeps what it names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scores/send_queue.h"
#include "scores/session_files.h"

namespace nuv {
namespace {

namespace fs = std::filesystem;

class SendQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "nuv_send_queue_" + std::to_string(::getpid());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Session(int i) const { return folder_ + "/session-20261225-11" + std::to_string(10 + i) + "00-42.rec"; }

    std::string folder_;
};

TEST_F(SendQueueTest, ASessionWaitsAsItsLongestEntryUntilSent) {
    SendQueue queue(folder_);
    const std::string odd = "http://h:1/\tpath";  // a tab and more, escaped in the file
    ASSERT_FALSE(queue.Add({"http://h:1", "ada b", 100, 1, Session(0)}));
    ASSERT_FALSE(queue.Add({"http://h:1", "ada b", 250, 3, Session(0)}));
    ASSERT_FALSE(queue.Add({"http://h:1", "ada b", 90, 1, Session(0)}));  // older news changes nothing
    ASSERT_FALSE(queue.Add({odd, "\xc3\xa9mile", 10, 1, Session(1)}));
    std::vector<QueuedSend> entries = queue.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].bytes, 250u);
    EXPECT_EQ(entries[0].game, 3);
    EXPECT_EQ(entries[0].name, "ada b");
    EXPECT_EQ(entries[1].server, odd);
    EXPECT_EQ(entries[1].name, "\xc3\xa9mile");
    EXPECT_EQ(queue.Sessions(), (std::set<std::string>{Session(0), Session(1)}));
    EXPECT_NE(QueueListing(entries).find("games 1 to 3 of " + Session(0) + ", to http://h:1 as ada b"),
              std::string::npos)
        << QueueListing(entries);

    // A send of fewer bytes than wait leaves the longer entry; the whole removes it.
    ASSERT_FALSE(queue.Remove({"http://h:1", "ada b", 100, 1, Session(0)}));
    EXPECT_EQ(queue.Entries().size(), 2u);
    ASSERT_FALSE(queue.Remove({"http://h:1", "ada b", 250, 3, Session(0)}));
    ASSERT_EQ(queue.Entries().size(), 1u);
    EXPECT_EQ(queue.Entries()[0].session, Session(1));
    EXPECT_EQ(QueueListing({}), "");
}

TEST_F(SendQueueTest, ADamagedLineCostsOnlyItselfAndPruningKeepsWhatWaits) {
    std::ofstream(folder_ + "/send-queue.txt") << "# nuv send queue 1\n"
                                               << "wait\thttp://h\tada\t12\t1\t" << Session(0) << "\n"
                                               << "wait\thttp://h\tada\tmany\t1\t" << Session(1) << "\n"
                                               << "wait\thttp://h\t%zz\t12\t1\t" << Session(2) << "\n"
                                               << "something else\n";
    SendQueue queue(folder_);
    ASSERT_EQ(queue.Entries().size(), 1u);
    EXPECT_EQ(queue.Entries()[0].session, Session(0));

    // Fifteen sessions: the oldest, which waits to be sent, stays beside the newest ten.
    for (int i = 0; i < 15; ++i) std::ofstream(Session(i)) << "x";
    const std::vector<std::string> removed = PruneSessions(folder_, ScoreTable{}, {}, queue.Sessions());
    EXPECT_EQ(removed.size(), 4u);
    EXPECT_TRUE(fs::exists(Session(0)));
    EXPECT_FALSE(fs::exists(Session(1)));
}

}  // namespace
}  // namespace nuv
