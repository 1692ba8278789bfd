// 100,000 random bytes typed into a running game: no crash, no hang, memory
// bounded, and ESC still ends the game with the terminal restored.
#include <gtest/gtest.h>

#include <random>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

constexpr std::size_t kFloodBytes = 100'000;
// Generous: the game itself needs a few megabytes (tens under the
// sanitizers); a flood kept whole, or a queue that grows with it, goes far
// beyond.
constexpr long kPeakRssBoundKilobytes = 256 * 1024;

std::string RandomBytes(std::size_t count) {
    std::mt19937 random(20261222);
    std::string bytes;
    while (bytes.size() < count) {
        const auto byte = static_cast<char>(random() & 0xFF);
        // The terminal's own Ctrl-C, Ctrl-Z and Ctrl-\ end or stop the game by
        // design; the flood is about what the game reads.
        if (byte == '\x03' || byte == '\x1a' || byte == '\x1c') continue;
        bytes += byte;
    }
    return bytes;
}

TEST(InputFlood, RandomBytesInPlayNeitherCrashNorHang) {
    SessionOptions options;
    options.echo = false;
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::MidGame));

    session.Type(RandomBytes(kFloodBytes));
    // ESC ends the game wherever the flood has left it ('~' first closes a
    // sequence the flood left open); the flood may have ended it already. The
    // flood may also have started a new level, whose start drops the keys
    // typed before it, ESC among them: ESC is typed again until the game ends.
    const std::size_t flooded = session.OutputSize();
    for (const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
         std::chrono::steady_clock::now() < deadline;) {
        session.Type("~\x1b");
        if (session.WaitFor(kLeaveAlternateScreen, flooded, 500ms)) break;
    }
    const ExitResult result = session.WaitForExit();
    EXPECT_TRUE(result.exited) << "killed by signal " << result.signal << "\nstderr: " << session.Errors();
    EXPECT_EQ(result.code, 0) << session.Errors();
    EXPECT_LT(result.PeakRssKilobytes(), kPeakRssBoundKilobytes);
    EXPECT_TRUE(TerminalRestored(session));
    RecordProperty("PeakRssKilobytes", static_cast<int>(result.PeakRssKilobytes()));
}

}  // namespace
}  // namespace nuv::badday
