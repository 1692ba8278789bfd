// The player's keys: one key per tick turns into a direction, a request to
// leave the line, or a request to end the program, which the caller carries
// out. A cursor key reaches us as its scan code, so "H" "K" "M" "P" steer
// exactly like the cursor keys.
#include "actors/player.h"
#include "base/key_codes.h"
#include "console/core/console.h"
#include "playfield/game_state.h"

namespace nuv {

namespace {

enum class KeyEffect { Steer, Leave, Quit };

struct KeyBinding {
    std::uint8_t code;
    KeyEffect effect;
    Position direction;  // for Steer only
};

constexpr KeyBinding kKeyBindings[] = {
    {kKeyUp, KeyEffect::Steer, kUp},       {'8', KeyEffect::Steer, kUp},        {kKeyDown, KeyEffect::Steer, kDown},
    {'2', KeyEffect::Steer, kDown},        {kKeyLeft, KeyEffect::Steer, kLeft}, {'4', KeyEffect::Steer, kLeft},
    {kKeyRight, KeyEffect::Steer, kRight}, {'6', KeyEffect::Steer, kRight},     {kKeySpace, KeyEffect::Leave, {}},
    {kKeyEnter, KeyEffect::Leave, {}},     {kKeyEscape, KeyEffect::Quit, {}},
};

}  // namespace

bool HandleInput() {
    const std::uint8_t key = PollKey();
    for (const KeyBinding& binding : kKeyBindings) {
        if (binding.code != key) continue;
        switch (binding.effect) {
            case KeyEffect::Steer:
                game.playerDir = binding.direction;
                break;
            case KeyEffect::Leave:
                game.leaveRequested = true;
                break;
            case KeyEffect::Quit:
                return true;
        }
        return false;
    }
    return false;
}

}  // namespace nuv
