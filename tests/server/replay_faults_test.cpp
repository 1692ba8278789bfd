// A fault of the server's own in one replay job: that request's 500 and a line
// in the log, while the workers go on serving the others.
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "server/replay_pool.h"
#include "server/score_service.h"
#include "support/recordings.h"

namespace nuv::server {
namespace {

// A store that fails the way no database does: a fault of the code around it.
// Only the submissions reach it here.
class FaultyStore final : public ScoreStore {
public:
    SubmitOutcome Submit(const Submission&) override { throw std::length_error("a row past its bound"); }
    std::vector<StoredGame> Best(int, const std::optional<std::string>&, int) override { return {}; }
    std::optional<std::string> Recording(std::int64_t) override { return std::nullopt; }
    std::int64_t RankedBetween(const StoredGame&, const StoredGame&, const std::optional<std::string>&) override {
        return 0;
    }
    std::uint32_t DailySeed(const std::string&, std::uint32_t candidate) override { return candidate; }
    std::optional<std::uint32_t> StoredDailySeed(const std::string&) override { return std::nullopt; }
    std::optional<std::string> Problem() override { return std::nullopt; }
    bool NameBarred(const std::string&) override { return false; }
    BarOutcome BarName(const std::string&, const std::string&) override { return {}; }
    std::vector<StoredGame> RemoveGames(std::int64_t, std::optional<int>) override { return {}; }
    std::vector<std::string> SubmittedNames() override { return {}; }
};

Reply Answer(ScoreService& service, const Request& request) {
    std::promise<Reply> answered;
    service.Handle(request, [&](Reply reply) { answered.set_value(std::move(reply)); });
    return answered.get_future().get();
}

TEST(ReplayFaults, AFaultInOneReplayIsThatRequestsFiveHundredAndALogLine) {
    FaultyStore store;
    ReplayPool pool(1, 4);
    RateLimiter unlimited(0, 1);
    DailyStorage storage(0);
    DatabasePool database(1, 4, std::chrono::seconds(60));
    ScoreService service(store, pool, database, unlimited, WebFolder(""), VerifyLimits{}, storage);
    const Request submission{"POST", "/api/games?name=ann", testing::StandingRecording(3), "127.0.0.1"};

    ::testing::internal::CaptureStderr();
    const Reply first = Answer(service, submission);
    // The one worker lived through it: the next submission is answered as well.
    const Reply second = Answer(service, submission);
    const std::string log = ::testing::internal::GetCapturedStderr();

    for (const Reply& reply : {first, second}) {
        EXPECT_EQ(reply.status, 500U);
        EXPECT_EQ(reply.body, "{\"error\":\"the server failed to answer this request\"}\n");
    }
    EXPECT_EQ(log,
              "nuv-server: a database call failed: a row past its bound\n"
              "nuv-server: a database call failed: a row past its bound\n");
}

TEST(ReplayFaults, AJobThatThrowsEndsItselfAndNotItsWorker) {
    ReplayPool pool(1, 4);
    std::promise<void> ran;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(pool.TryPost([] { throw std::runtime_error("lost\x1b[2J"); }));
    ASSERT_TRUE(pool.TryPost([&] { ran.set_value(); }));
    ran.get_future().get();
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The log shows the fault's bytes escaped, as every line of the server's.
    EXPECT_EQ(log, "nuv-server: a replay job failed: lost\\x1b[2J\n");
}

}  // namespace
}  // namespace nuv::server
