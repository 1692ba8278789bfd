// The soak's key scripts: long random plays written in the headless runner's
// script language, so that a failing run is replayed by nuv-headless with the
// same seed and the script file, nothing else.
#pragma once

#include <cstdint>
#include <string>

namespace nuv::soak {

// A whole script as text, one "<time_ms> <key> [hold_ms]" a line, with key
// presses up to about `lengthMs` of virtual time. The same seed always gives
// the same text, whatever the platform: the draws use the 64-bit Mersenne
// Twister's raw output, never a library distribution.
//
// The play mixes bursts of random keys (directions, SPACE and ENTER, prompt
// answers, junk keys with and without modifiers, held keys), sweeps that leave
// the line and turn three times so that trails close and areas get claimed,
// straight cuts across the field for the big captures that complete levels,
// quiet spells for the enemies to catch up, and answers for both prompts so
// that games are replayed. Each seed plays one of a few mixes of these. Some scripts also carry one ESC, or one "N" that
// ends the run at the next replay prompt.
std::string MakeSoakScript(std::uint32_t seed, std::int64_t lengthMs);

}  // namespace nuv::soak
