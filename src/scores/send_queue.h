// The games that could not be sent to a score server for a passing reason (no
// network, a 5xx, a 429), kept in the state folder until the next start that
// names the same server sends them. An entry is a session's recording up to a
// game's final score: the first `bytes` of its file, which the session's
// later games extend, so a session waits as one entry, its longest.
//
// The file, "send-queue.txt" in the state folder:
//
//     # nuv send queue 1
//     wait <TAB> SERVER <TAB> NAME <TAB> BYTES <TAB> GAME <TAB> SESSION PATH
//
// each field but the numbers percent-encoded. It is read, changed and
// replaced whole under "send-queue.lock".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nuv {

struct QueuedSend {
    std::string server;
    std::string name;
    std::uint64_t bytes = 0;
    int game = 0;  // the last game it holds
    std::string session;
};

class SendQueue {
public:
    explicit SendQueue(std::string folder);

    // The entries now; an unreadable file reads as none.
    std::vector<QueuedSend> Entries() const;
    // Adds the entry, or grows the one of its server and session.
    std::optional<std::string> Add(const QueuedSend& entry);
    // Removes the entry of this server and session (of these bytes or fewer).
    std::optional<std::string> Remove(const QueuedSend& entry);
    // The session files the queue needs, for pruning to keep.
    std::set<std::string> Sessions() const;

private:
    std::optional<std::string> Change(const std::function<void(std::vector<QueuedSend>&)>& change);

    std::string folder_;
};

// "Waiting to be sent:" and a line per entry, for nuv --scores; empty when none waits.
std::string QueueListing(const std::vector<QueuedSend>& entries);

}  // namespace nuv
