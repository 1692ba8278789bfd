// Where the verified games are kept: one interface, a SQLite file or a
// PostgreSQL database behind it. Every call is one transaction; a call that
// returns has committed. A database that cannot be reached makes a call throw
// StoreUnavailable, and the next call tries to reach it again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/game_verifier.h"

namespace nuv::server {

struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A game as the table keeps it.
struct StoredGame {
    VerifiedGame result;
    std::int64_t id = 0;  // the recording's
    std::string name;
    std::string submitted;  // "YYYY-MM-DDTHH:MM:SSZ"
};

struct Submission {
    std::string digest;  // of the recording's bytes: the same body is the same submission
    std::string name;
    std::string recording;
    std::string submitted;
    std::vector<VerifiedGame> games;
};

struct SubmitOutcome {
    std::int64_t id = 0;
    bool created = false;  // false: the same recording was already kept, under `id`
    std::vector<StoredGame> games;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Keeps the recording and its games, or finds the one kept with the same digest.
    virtual SubmitOutcome Submit(const Submission& submission) = 0;
    // The best games at a difficulty, best score first, ties by the earlier
    // submission; with a day, only games on that day's seed.
    virtual std::vector<StoredGame> Best(int speed, const std::optional<std::string>& day, int limit) = 0;
    // The recording's bytes as they were sent.
    virtual std::optional<std::string> Recording(std::int64_t id) = 0;
    // The day's seed: `candidate` when none was stored yet, else the stored one.
    virtual std::uint32_t DailySeed(const std::string& day, std::uint32_t candidate) = 0;
    // Whether the database answers now.
    virtual bool Healthy() = 0;
};

// Opens "sqlite:PATH" or a "postgresql://" (or "postgres://") URI and creates or
// upgrades the schema; throws std::runtime_error with one line when it cannot.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& url);

// The schema this server writes; a database of a newer one is refused.
inline constexpr int kSchemaVersion = 1;

}  // namespace nuv::server
