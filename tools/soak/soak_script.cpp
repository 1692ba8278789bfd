#include "soak/soak_script.h"

#include <array>
#include <random>
#include <string_view>

#include "base/difficulty.h"

namespace nuv::soak {

namespace {

constexpr std::array<std::string_view, 8> kDirections = {"Up", "Down", "Left", "Right", "8", "2", "4", "6"};
constexpr std::array<std::string_view, 2> kLeaveKeys = {"Space", "Enter"};
// Answers for the difficulty prompt and the replay prompt ("N" comes on its own).
constexpr std::array<std::string_view, 8> kPromptKeys = {"1", "2", "3", "4", "5", "y", "Y", "Enter"};
constexpr std::array<std::string_view, 24> kNamedJunk = {
    "Home", "End", "PgUp", "PgDn", "Ins", "Del", "F1", "F2", "F3", "F4", "F5", "F6",
    "F7", "F8", "F9", "F10", "Tab", "Backspace", "Shift", "Ctrl", "Alt", "CapsLock", "Space", "Enter"};
constexpr std::array<std::string_view, 3> kModifiers = {"Shift+", "Ctrl+", "Alt+"};

// The four steps of a sweep, as keys: up, right, down, left in turning order.
constexpr std::array<std::string_view, 4> kSweepTurns = {"Up", "Right", "Down", "Left"};

class ScriptWriter {
public:
    explicit ScriptWriter(std::uint32_t seed) : draws_(0x5eed0000'00000000ULL ^ seed) {}

    // A whole number in 0 .. bound - 1.
    std::uint64_t Draw(std::uint64_t bound) { return draws_() % bound; }
    bool Chance(std::uint64_t percent) { return Draw(100) < percent; }
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(Draw(static_cast<std::uint64_t>(high - low + 1)));
    }
    template <typename List>
    std::string_view Pick(const List& list) {
        return list[Draw(list.size())];
    }

    std::int64_t Now() const { return now_; }
    void Wait(std::int64_t ms) { now_ += ms; }

    void Key(std::string_view key, std::int64_t pressLengthMs = 0) {
        text_ += std::to_string(now_);
        text_ += ' ';
        text_ += key;
        if (pressLengthMs > 0) {
            text_ += ' ';
            text_ += std::to_string(pressLengthMs);
        }
        text_ += '\n';
        // A held key holds the game, so the next key comes after the release.
        now_ += pressLengthMs;
    }

    // The tick period that the last difficulty answer gives; a guess once the
    // script has answered a replay prompt, which is all a sweep needs.
    std::int64_t TickMs() const { return tickMs_; }
    void Answered(std::string_view key) {
        if (key.size() != 1) return;
        if (const std::optional<Difficulty> answer = Difficulty::OfKey(static_cast<std::uint8_t>(key[0]))) {
            tickMs_ = answer->TickMs();
        }
    }

    std::string Take() { return std::move(text_); }

private:
    std::mt19937_64 draws_;
    std::int64_t now_ = 0;
    std::int64_t tickMs_ = 90;
    std::string text_;
};

std::string JunkKey(ScriptWriter& w) {
    std::string key;
    if (w.Chance(30)) key += w.Pick(kModifiers);
    if (w.Chance(10)) key += w.Pick(kModifiers);
    if (w.Chance(45)) return key + std::string(w.Pick(kNamedJunk));
    // A printable character other than "n" and "N", which would end the run at
    // a replay prompt; the script places those on purpose.
    char c = 'n';
    while (c == 'n' || c == 'N') c = static_cast<char>(w.Between('!', '~'));
    return key + c;
}

std::int64_t PressLengthMs(ScriptWriter& w) {
    const std::uint64_t roll = w.Draw(100);
    if (roll < 85) return 0;
    if (roll < 97) return w.Between(1, 300);
    return w.Between(300, 4000);
}

// Keys at random gaps, from a burst at one instant to a pause of seconds.
void Burst(ScriptWriter& w) {
    for (std::int64_t count = w.Between(1, 30); count > 0; --count) {
        const std::uint64_t gap = w.Draw(100);
        w.Wait(gap < 5 ? 0 : gap < 55 ? w.Between(1, 60) : gap < 90 ? w.Between(60, 400) : w.Between(400, 3000));
        const std::uint64_t kind = w.Draw(100);
        std::string key;
        if (kind < 50) {
            key = (w.Chance(5) ? std::string(w.Pick(kModifiers)) : std::string()) + std::string(w.Pick(kDirections));
        } else if (kind < 65) {
            key = w.Pick(kLeaveKeys);
        } else if (kind < 75) {
            key = w.Pick(kPromptKeys);
            w.Answered(key);
        } else {
            key = JunkKey(w);
        }
        w.Key(key, PressLengthMs(w));
    }
}

// SPACE, then three or four legs that turn the same way each time: from a
// line into the interior and back, which closes a trail around a rectangle.
void Sweep(ScriptWriter& w) {
    w.Wait(w.Between(1, 200));
    w.Key(w.Pick(kLeaveKeys));
    std::uint64_t turn = w.Draw(4);
    const std::uint64_t way = w.Chance(50) ? 1 : 3;
    for (std::int64_t leg = w.Between(3, 4); leg > 0; --leg) {
        w.Wait(w.Between(1, 3) * w.TickMs() / 2);
        w.Key(kSweepTurns[turn]);
        w.Wait(w.Between(1, 25) * w.TickMs());
        turn = (turn + way) % 4;
    }
}

// SPACE and one direction held to for a whole field's width or height: from a
// border line this cuts the field in two, the big captures that complete levels.
void Cut(ScriptWriter& w) {
    w.Wait(w.Between(1, 200));
    w.Key(w.Pick(kLeaveKeys));
    w.Wait(w.Between(1, 2) * w.TickMs() / 2);
    w.Key(kSweepTurns[w.Draw(4)]);
    w.Wait(w.Between(20, 80) * w.TickMs());
}

// How a script spends its time: the share of each kind of move, as running
// percentages (bursts below `burst`, cuts below `cut`, ...; prompts the rest).
// A wild player dies often and tries every key; a steady one cuts and sweeps,
// survives longer and completes levels.
struct Mix {
    std::uint64_t burst, cut, sweep, wait;
};
constexpr std::array<Mix, 3> kMixes = {{{40, 50, 80, 95}, {30, 45, 80, 95}, {5, 50, 85, 97}}};

void Prompts(ScriptWriter& w) {
    for (std::int64_t count = w.Between(1, 3); count > 0; --count) {
        w.Wait(w.Between(1, 500));
        const std::string_view key = w.Pick(kPromptKeys);
        w.Answered(key);
        w.Key(key);
    }
}

}  // namespace

std::string MakeSoakScript(std::uint32_t seed, std::int64_t lengthMs) {
    ScriptWriter w(seed);
    // The start-up flush drops keys at time 0: answer the difficulty prompt
    // after it, then start the game.
    w.Wait(w.Between(1, 300));
    const std::string_view speed = Difficulty::OfChoice(Difficulty::kSlowest + w.Draw(Difficulty::kCount))->DigitText();
    w.Answered(speed);
    w.Key(speed);
    w.Wait(w.Between(1, 300));
    w.Key(w.Pick(kDirections));

    const std::size_t style = w.Draw(kMixes.size());
    const std::int64_t escAt = w.Chance(30) ? w.Between(lengthMs / 10, lengthMs) : -1;
    const std::int64_t noAt = w.Chance(10) ? w.Between(lengthMs / 10, lengthMs) : -1;
    bool escWritten = false;
    bool noWritten = false;
    while (w.Now() < lengthMs) {
        if (escAt >= 0 && !escWritten && w.Now() >= escAt) {
            w.Key("Esc");
            escWritten = true;
        }
        if (noAt >= 0 && !noWritten && w.Now() >= noAt) {
            w.Key(w.Chance(50) ? "N" : "n");
            noWritten = true;
        }
        const std::uint64_t kind = w.Draw(100);
        const Mix& mix = kMixes[style];
        if (kind < mix.burst) {
            Burst(w);
        } else if (kind < mix.cut) {
            Cut(w);
        } else if (kind < mix.sweep) {
            Sweep(w);
        } else if (kind < mix.wait) {
            w.Wait(w.Between(500, 5000));
        } else {
            Prompts(w);
        }
    }
    return w.Take();
}

}  // namespace nuv::soak
