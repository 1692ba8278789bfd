// Seeking in a replay: the map of a recording (how long it runs and the
// moments that matter in it), the keys that seek, and where each takes the
// replay. Pure, so that every front end seeks alike; the replay input
// (replay_console.h) carries a seek out, and a front end's driver restarts
// the game for a seek back (ReplayRestart).
//
// The clock is the game's clock as the replay counts it: its sleeps, its
// tones and the time it waited at prompts, in milliseconds from the start.
// A seek to the clock T ends at the first moment that the clock passes T, the
// moment at which a headless run with that limit stops, so that both show
// the same screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/core/console_platform.h"

namespace nuv {

enum class ReplayMomentKind : std::uint8_t { LifeLost, LevelComplete, FinalScore };

// A moment that matters, at the clock at which it happens: as a life is lost
// (before the tone), as a level is complete, as a game's final score is set.
struct ReplayMoment {
    std::int64_t clock = 0;
    ReplayMomentKind kind = ReplayMomentKind::LifeLost;
    int game = 0;   // its number in the session, from 1
    int level = 0;  // the level it happened on
    friend bool operator==(const ReplayMoment&, const ReplayMoment&) = default;
};

// A recording as one pass of the game over it found it: where its replay
// ends, and its moments in the order of the clock.
struct ReplayMap {
    std::int64_t total = 0;
    std::vector<ReplayMoment> moments;
};

enum class SeekKey : std::uint8_t { Back, Forward, PreviousMoment, NextMoment, Start, End };

// Right and Left step this much of the game's clock.
inline constexpr std::int64_t kSeekStepMs = 10'000;
// A moment reached less than this long ago is the one a viewer is at:
// PageUp then goes to the one before it, as it would right after PageDown.
inline constexpr std::int64_t kMomentSlackMs = 2'000;

// Right, Left, PageDown, PageUp, Home and End, by their virtual key codes;
// nothing for every other key.
std::optional<SeekKey> SeekKeyOf(const ConsoleKeyEvent& key);

// Where the key takes a replay that stands at `clock`: always within 0 and
// the total. A moment key with no moment that way stays where it is (the
// clock itself).
std::int64_t SeekTarget(SeekKey key, std::int64_t clock, const ReplayMap& map);

// Thrown out of the game by the replay input for a seek back: the driver
// starts the game again from its zeroed state and the replay goes on to
// `target` without showing the way.
struct ReplayRestart {
    std::int64_t target = 0;
};

// The clock as a viewer reads it: "4:05", "1:02:03" from an hour on.
std::string ClockText(std::int64_t ms);
// "life lost", "level 2 complete", "final score".
std::string MomentText(const ReplayMoment& moment);
// The moments reached by `clock`: how many of the map's lie at or before it.
std::size_t MomentsReached(const ReplayMap& map, std::int64_t clock);

}  // namespace nuv
