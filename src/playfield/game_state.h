// The one record of all game variables. It exists once for the whole run
// (`game`); ResetGameState zeroes it, as at program start, so each test can
// begin from a state with nothing left over from another. Each thread has its
// own, so that a server can replay several recordings side by side.
#pragma once

#include <cstdint>

#include "base/position.h"
#include "playfield/playfield.h"

namespace nuv {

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

    Position player;
    Position playerPrev;
    Position playerDir;
    std::int32_t playerHand = 0;  // 0: steps follow FollowRight, 1: FollowLeft
    bool leaveRequested = false;
    bool drawing = false;
    Position trailStart;
    Position trailStartPrev;
    std::int32_t trailStartHand = 0;

    Position zombie1;
    Position zombie1Prev;
    Position zombie2;
    Position zombie2Prev;
    bool zombie1LoopCheck = false;
    bool zombie2LoopCheck = false;
    Position zombie1LoopMark;
    Position zombie2LoopMark;
    std::int32_t zombie1LoopSteps = 0;
    std::int32_t zombie2LoopSteps = 0;

    Position trailZombie;
    Position trailZombiePrev;
    bool trailZombieActive = false;

    Position snakeHead;
    Position snakeTail;
    Position snakeDir;
    Position snakeTarget;
    std::int32_t snakeLength = 0;
    std::int32_t snakeSavedLength = 0;
    std::int32_t snakeChaseCount = 0;
    std::int32_t snakeWanderCount = 0;
    std::int32_t snakeRunLength = 0;
    bool snakeStalled = false;
};

extern constinit thread_local GameState game;

inline constexpr int kZombieCount = 2;

// One zombie's fields of the record, by reference: the two zombies keep
// parallel fields under their own names, and one step serves either through
// this view.
struct ZombieFields {
    Position& at;
    Position& prev;
    bool& loopCheck;
    Position& loopMark;
    std::int32_t& loopSteps;
};

// Zombie 1 (index 0) follows the lines by the right hand, zombie 2 (index 1) by the left.
ZombieFields ZombieFieldsOf(int index);

void ResetGameState();

}  // namespace nuv
