// Recordings for the server's tests, as `nuv --record` writes them: the
// fixtures of the page's tests, and made ones whose games end by themselves
// (the player stands still until the zombies have taken its lives).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace nuv::testing {

// A file of tests/web/fixtures.
std::string FixtureRecording(const std::string& name);
// One game at difficulty 5 on this seed: a step, then standing still.
std::string StandingRecording(std::uint32_t seed, int games = 1);
// Games back to back for nine and a half hours of the game's clock: some
// 700,000 ticks, the longest replay the limit of play allows, give or take.
std::string LongRecording(std::uint32_t seed);
// `lines` lines "<ms> a" on seed 3 at difficulty 5, `perMs` of them at each
// millisecond from 1 on: a press and a release each of a key that chooses
// nothing at the prompt, where they wait all at once (a line is 4 bytes or more).
std::string WaitingKeysRecording(std::size_t lines, std::size_t perMs);
// A key that comes only after ten hours of the game's clock.
std::string PastTheLimitRecording();
// Two games on this seed as the recorder writes them, check lines and all:
// a session played at difficulty 5 with the keys of `steps` in each game.
std::string RecordedSession(std::uint32_t seed, const std::string& steps = "Right");
// The session's lines up to its game's final check line, as the page offers
// the session so far once that game has ended.
std::string SessionThroughGame(const std::string& session, int game);

// nuv-headless's final report for a recording, run as the runner runs it.
nlohmann::json HeadlessReport(const std::string& recording);

}  // namespace nuv::testing
