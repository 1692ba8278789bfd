#include "console/hold/hold_keys.h"

#include <optional>

#include "base/key_codes.h"
#include "console/core/key_translation.h"

namespace nuv {

namespace {

struct HoldKeyCode {
    bool extended;
    std::uint8_t code;
    HoldKey meaning;
};

// By the codes the game would read: "P" (kKeyDown) is a cursor key to the game, so
// only the lower-case letter pauses.
constexpr HoldKeyCode kHoldKeyCodes[] = {
    {false, 'p', HoldKey::Pause},
    {false, '?', HoldKey::Help},
    {true, kKeyF1, HoldKey::Help},
    {false, kKeyEscape, HoldKey::Escape},
};

}  // namespace

HoldKey ClassifyHoldKey(const ConsoleKeyEvent& event) {
    if (event.wVirtualKeyCode == kPauseVirtualKey) return HoldKey::Pause;
    ConsoleKeyEvent release = event;
    release.bKeyDown = false;
    const std::optional<TranslatedKey> key = TranslateKeyEvent(release);
    if (!key) return HoldKey::None;
    for (const HoldKeyCode& hold : kHoldKeyCodes) {
        if (hold.extended == key->extended && hold.code == key->code) return hold.meaning;
    }
    return HoldKey::None;
}

}  // namespace nuv
