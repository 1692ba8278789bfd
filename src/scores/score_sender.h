// The score sender: a console layer beneath the score keeper that sends each
// game played to its final score to a score server, on a thread of its own,
// so that the game never waits for the server: the request runs while the
// play-again prompt waits. The first game sends the session so far, each
// later one only the lines since, as a continuation of the recording the
// server stored last. A passing failure (no answer, 429, 5xx) waits in the
// state folder's send queue; a refusal is final. What became of each game
// shows in the side panel, in the window's title, and on standard error at exit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "console/core/forwarding_console.h"

namespace nuv {

struct SenderSetup {
    std::string server;  // its base address, "http://HOST:PORT"
    std::string name;
    // The state folder, for the queue; empty: no queue.
    std::string folder;
    // The session's recording; empty when there is none to send.
    std::string session;
    // How many bytes the session's recording holds now, asked at each final score.
    std::function<std::uint64_t()> sessionBytes;
    // A fixed window title ("Today's game"), instead of the game's own.
    std::optional<std::string> title;
};

class ScoreSender final : public ForwardingConsole {
public:
    ScoreSender(ConsolePlatform& below, SenderSetup setup);
    ~ScoreSender() override;
    ScoreSender(const ScoreSender&) = delete;
    ScoreSender& operator=(const ScoreSender&) = delete;

    void ReportGameResult(const GameResult& result) override;
    void SetTitle(std::string_view title) override;
    void ShowSidePanel(const std::vector<std::string>& lines) override;
    int SleepUntilInput(int milliseconds) override;
    ConsoleInputEvent ReadEvent() override;
    std::uint32_t PendingEventCount() override;
    void Beep(int hertz, int milliseconds) override;
    void Sleep(int milliseconds) override;

    // Waits for the sends under way, then the lines for standard error: what
    // became of each game.
    void ReportAtExit(std::ostream& errors);

private:
    struct Job {
        int game = 0;
        std::uint64_t bytes = 0;
    };
    void Work();
    // Sends what waits in the queue for this server, then each game.
    void SendQueued();
    std::string SendGame(const Job& job);
    void ShowOutcome();
    bool SendUnderWay();

    ConsolePlatform& below_;
    SenderSetup setup_;
    std::string gameTitle_;
    std::vector<std::string> keeperLines_;
    // The last poll found nothing, and no sleep or tone came since.
    bool waitingForKey_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    bool busy_ = true;  // from the start: the queue of earlier sessions first
    // Said by the worker, shown by the game's thread.
    std::vector<std::string> outcomes_;  // one per game, in order
    std::string latest_;                 // the newest, for the panel and title
    bool changed_ = false;
    std::string shown_;

    // The worker's own: what the server stores of this session.
    std::optional<long long> storedSession_;
    std::uint64_t storedBytes_ = 0;

    std::thread worker_;
};

}  // namespace nuv
