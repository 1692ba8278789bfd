// The one record of all game variables. It exists once for the whole run
// (`game`); ResetGameState zeroes it, as at program start, so each test can
// begin from a state with nothing left over from another. Each thread has its
// own, so that a server can replay several recordings side by side.
#pragma once

#include <array>
#include <cstdint>

#include "base/position.h"
#include "playfield/playfield.h"

namespace nuv {

// The player, with the trail it is drawing.
struct PlayerState {
    Position at;
    Position prev;
    Position dir;
    std::int32_t hand = 0;  // 0: steps follow FollowRight, 1: FollowLeft
    bool leaveRequested = false;
    bool drawing = false;
    Position trailStart;
    Position trailStartPrev;
    std::int32_t trailStartHand = 0;
};

// One of the two zombies on the lines. The loop check counts its steps from a
// mark, to tell when it goes round a closed circuit.
struct ZombieState {
    Position at;
    Position prev;
    bool loopCheck = false;
    Position loopMark;
    std::int32_t loopSteps = 0;
};

// The zombie that runs along an open trail.
struct TrailZombieState {
    Position at;
    Position prev;
    bool active = false;
};

struct SnakeState {
    Position head;
    Position tail;
    Position dir;
    Position target;
    std::int32_t length = 0;
    std::int32_t savedLength = 0;
    std::int32_t chaseCount = 0;
    std::int32_t wanderCount = 0;
    std::int32_t runLength = 0;
    bool stalled = false;
};

inline constexpr int kZombieCount = 2;

struct GameState {
    Playfield playfield;
    std::int32_t level = 0;
    std::int32_t lives = 0;
    std::int32_t score = 0;
    std::int32_t covered = 0;
    std::int32_t speed = 0;       // Difficulty::Speed: 0 the fastest, 4 the slowest
    std::int32_t gameNumber = 0;  // games started since the program began, from 1
    std::int32_t savedCursorSize = 0;
    bool playerHit = false;

    PlayerState player;
    // Zombie 1 follows the lines by the right hand, zombie 2 by the left.
    std::array<ZombieState, kZombieCount> zombies;
    TrailZombieState trailZombie;
    SnakeState snake;
};

extern constinit thread_local GameState game;

void ResetGameState();

}  // namespace nuv
