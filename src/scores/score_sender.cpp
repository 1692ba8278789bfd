#include "scores/score_sender.h"

#include <chrono>
#include <utility>
#include <variant>

#include "base/message_text.h"
#include "console/core/http_client.h"
#include "console/core/state_storage.h"
#include "scores/send_queue.h"
#include "scores/shared_table.h"

namespace nuv {

namespace {

std::string GameText(int game) { return "game " + std::to_string(game); }

// What the server said of the body's game, in the panel's words.
std::string SentText(const SendOutcome& outcome, int game) {
    for (const SendOutcome::GameRank& rank : outcome.games) {
        if (rank.game != game) continue;
        std::string text = "sent";
        if (rank.rank) text += ": rank " + std::to_string(*rank.rank);
        if (rank.rankToday) text += ", rank " + std::to_string(*rank.rankToday) + " today";
        return text;
    }
    return "sent";
}

// The title is code page 437 text: beyond printable ASCII, "?".
std::string TitleText(std::string text) {
    for (char& c : text) {
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    if (text.size() > 255) text.resize(255);
    return text;
}

}  // namespace

ScoreSender::ScoreSender(ConsolePlatform& below, SenderSetup setup)
    : ForwardingConsole(below), below_(below), setup_(std::move(setup)) {
    worker_ = std::thread([this] { Work(); });
}

ScoreSender::~ScoreSender() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void ScoreSender::ReportGameResult(const GameResult& result) {
    below_.ReportGameResult(result);
    if (result.moment != GameResult::Moment::FinalScore || setup_.session.empty() || !setup_.sessionBytes) return;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({result.game, setup_.sessionBytes()});
    }
    wake_.notify_all();
}

void ScoreSender::SetTitle(std::string_view title) {
    gameTitle_ = setup_.title ? *setup_.title : std::string(title);
    std::string latest;
    {
        std::lock_guard lock(mutex_);
        latest = latest_;
    }
    below_.SetTitle(TitleText(latest.empty() ? gameTitle_ : gameTitle_ + " - " + latest));
}

void ScoreSender::ShowSidePanel(const std::vector<std::string>& lines) {
    keeperLines_ = lines;
    std::vector<std::string> shown = lines;
    if (!shown_.empty()) {
        if (!shown.empty()) shown.emplace_back();
        shown.push_back(shown_);
    }
    below_.ShowSidePanel(shown);
}

void ScoreSender::ShowOutcome() {
    {
        std::lock_guard lock(mutex_);
        if (!changed_) return;
        changed_ = false;
        shown_ = latest_;
    }
    ShowSidePanel(keeperLines_);
    SetTitle(gameTitle_);
    below_.Present();
}

int ScoreSender::SleepUntilInput(int milliseconds) {
    waitingForKey_ = false;
    ShowOutcome();
    // While a send is under way, the wait (a prompt's, as long as the player
    // takes) goes in short slices, so that its outcome shows once it comes.
    constexpr int kSliceMs = 50;
    for (;;) {
        if (!SendUnderWay()) break;
        if (milliseconds <= 0) return 0;
        const int slice = milliseconds < kSliceMs ? milliseconds : kSliceMs;
        const int left = below_.SleepUntilInput(slice);
        milliseconds -= slice - left;
        ShowOutcome();
        if (left > 0) return milliseconds;  // input came
    }
    return below_.SleepUntilInput(milliseconds);
}

bool ScoreSender::SendUnderWay() {
    std::lock_guard lock(mutex_);
    return busy_ || !jobs_.empty() || changed_;
}

// The play-again prompt polls here, and a poll after an empty answer with no
// sleep between is a wait for a key, which the backend blocks in: while a
// send is under way, that wait goes in slices, so that its outcome shows once
// it comes. The game's own polls, a sleep apart, pass straight through.
std::uint32_t ScoreSender::PendingEventCount() {
    ShowOutcome();
    if (waitingForKey_) {
        while (SendUnderWay()) {
            const int left = below_.SleepUntilInput(50);
            ShowOutcome();
            if (left > 0) break;  // input came
        }
    }
    const std::uint32_t count = below_.PendingEventCount();
    waitingForKey_ = count == 0;
    return count;
}

void ScoreSender::Beep(int hertz, int milliseconds) {
    waitingForKey_ = false;
    below_.Beep(hertz, milliseconds);
}

ConsoleInputEvent ScoreSender::ReadEvent() {
    // A read that blocks (the play-again prompt's) waits in slices while a
    // send is under way, so that its outcome shows once it comes.
    for (;;) {
        ShowOutcome();
        if (!SendUnderWay()) break;
        if (below_.PendingEventCount() > 0) break;
        below_.SleepUntilInput(50);
    }
    return below_.ReadEvent();
}

void ScoreSender::Sleep(int milliseconds) {
    waitingForKey_ = false;
    ShowOutcome();
    below_.Sleep(milliseconds);
}

void ScoreSender::Work() {
    SendQueued();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            busy_ = false;
            wake_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = jobs_.front();
            jobs_.pop_front();
            busy_ = true;
        }
        const std::string said = GameText(job.game) + " " + SendGame(job);
        std::lock_guard lock(mutex_);
        outcomes_.push_back(said);
        latest_ = said;
        changed_ = true;
    }
}

void ScoreSender::SendQueued() {
    if (setup_.folder.empty()) return;
    SendQueue queue(setup_.folder);
    for (const QueuedSend& entry : queue.Entries()) {
        if (entry.server != setup_.server) continue;
        auto read = storage::ReadWholeFile(entry.session);
        const auto* text = std::get_if<std::optional<std::string>>(&read);
        std::string said;
        if (!text || !*text || (*text)->size() < entry.bytes) {
            // Its recording is gone: nothing can be sent again.
            said = "the waiting " + GameText(entry.game) + " of an earlier session is not sent: its recording is gone";
            queue.Remove(entry);
        } else {
            const SendOutcome outcome =
                SendRecording(entry.server, entry.name, std::string_view(**text).substr(0, entry.bytes));
            if (outcome.kind == SendOutcome::Kind::Passing) {
                said = "the waiting games of an earlier session are still not sent: " + outcome.reason;
            } else {
                queue.Remove(entry);
                said = outcome.kind == SendOutcome::Kind::Sent
                           ? "the waiting games of an earlier session are " + SentText(outcome, entry.game)
                           : "the waiting games of an earlier session are not sent: " + outcome.reason;
            }
        }
        std::lock_guard lock(mutex_);
        outcomes_.push_back(said);
    }
}

std::string ScoreSender::SendGame(const Job& job) {
    auto read = storage::ReadWholeFile(setup_.session);
    const auto* text = std::get_if<std::optional<std::string>>(&read);
    if (!text || !*text || (*text)->size() < job.bytes) return "not sent: its recording cannot be read";
    const std::string_view session = std::string_view(**text).substr(0, job.bytes);
    SendOutcome outcome;
    if (storedSession_ && storedBytes_ <= job.bytes) {
        outcome = SendRecording(setup_.server, setup_.name, session.substr(storedBytes_), storedSession_);
        // The server keeps no recording to continue: the whole session again.
        if (outcome.continuationLost) storedSession_.reset();
    }
    if (!storedSession_) outcome = SendRecording(setup_.server, setup_.name, session);
    switch (outcome.kind) {
        case SendOutcome::Kind::Sent:
            storedSession_ = outcome.session;
            storedBytes_ = job.bytes;
            if (!setup_.folder.empty())
                SendQueue(setup_.folder).Remove({setup_.server, setup_.name, job.bytes, job.game, setup_.session});
            return SentText(outcome, job.game);
        case SendOutcome::Kind::Refused:
            return "not sent: " + outcome.reason;
        case SendOutcome::Kind::Passing:
            break;
    }
    // Later games send the whole session, this one with them.
    storedSession_.reset();
    if (setup_.folder.empty()) return "not sent: " + outcome.reason;
    if (auto why = SendQueue(setup_.folder).Add({setup_.server, setup_.name, job.bytes, job.game, setup_.session})) {
        return "not sent: " + outcome.reason + " (and it cannot wait: " + *why + ")";
    }
    return "not sent: " + outcome.reason + "; it waits to be sent at the next start";
}

void ScoreSender::ReportAtExit(std::ostream& errors) {
    {
        // A few seconds for the sends under way; then they are given up, and
        // what they would have sent waits in the queue for the next start.
        std::unique_lock lock(mutex_);
        if (!wake_.wait_for(lock, std::chrono::seconds(5), [this] { return jobs_.empty() && !busy_; })) {
            http::GiveUpRequests();
            wake_.wait(lock, [this] { return jobs_.empty() && !busy_; });
        }
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (const std::string& said : outcomes_) errors << "nuv: " << EscapeText(setup_.server) << ": " << said << "\n";
}

}  // namespace nuv
