// The player's keys: one key per tick turns into a direction, a request to
// leave the line, or a request to end the program, which the caller carries
// out. A cursor key reaches us as its scan code, so "H" "K" "M" "P" steer
// exactly like the cursor keys.
#include "actors/player.h"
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
    {72, KeyEffect::Steer, kUp},     // cursor up
    {56, KeyEffect::Steer, kUp},     // "8"
    {80, KeyEffect::Steer, kDown},   // cursor down
    {50, KeyEffect::Steer, kDown},   // "2"
    {75, KeyEffect::Steer, kLeft},   // cursor left
    {52, KeyEffect::Steer, kLeft},   // "4"
    {77, KeyEffect::Steer, kRight},  // cursor right
    {54, KeyEffect::Steer, kRight},  // "6"
    {32, KeyEffect::Leave, {}},      // SPACE
    {13, KeyEffect::Leave, {}},      // ENTER
    {27, KeyEffect::Quit, {}},       // ESC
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
