// The difficulty a player chooses, 1 (slow) to 5 (fast), and everything that
// follows from it: the game state's own speed value, the length of a tick,
// and how the choice is written and read (the prompt's digit key, "--speed N",
// a recording's "# speed N", the score table's field). The formats keep
// saying "1 to 5"; a new difficulty changes the range here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The range as numbers, and as the text of the messages that name it ("a whole
// number from 1 to 5"), which are tables of constant text.
#define NUV_SLOWEST_DIFFICULTY 1
#define NUV_FASTEST_DIFFICULTY 5
#define NUV_DIFFICULTY_TEXT_OF(number) #number
#define NUV_DIFFICULTY_TEXT(number) NUV_DIFFICULTY_TEXT_OF(number)
#define NUV_SLOWEST_DIFFICULTY_TEXT NUV_DIFFICULTY_TEXT(NUV_SLOWEST_DIFFICULTY)
#define NUV_FASTEST_DIFFICULTY_TEXT NUV_DIFFICULTY_TEXT(NUV_FASTEST_DIFFICULTY)
#define NUV_DIFFICULTY_RANGE_TEXT NUV_SLOWEST_DIFFICULTY_TEXT " to " NUV_FASTEST_DIFFICULTY_TEXT

namespace nuv {

// The prompt takes one digit key.
static_assert(NUV_SLOWEST_DIFFICULTY >= 1 && NUV_FASTEST_DIFFICULTY <= 9);

class Difficulty {
public:
    static constexpr int kSlowest = NUV_SLOWEST_DIFFICULTY;
    static constexpr int kFastest = NUV_FASTEST_DIFFICULTY;
    static constexpr int kCount = kFastest - kSlowest + 1;

    static constexpr bool IsChoice(std::int64_t choice) { return choice >= kSlowest && choice <= kFastest; }

    // The choice as a number ("--speed 3", "# speed 3", the table's field).
    static constexpr std::optional<Difficulty> OfChoice(std::int64_t choice) {
        if (!IsChoice(choice)) return std::nullopt;
        return Difficulty(static_cast<int>(choice));
    }
    // The prompt's answer: the digit key "1" to "5".
    static constexpr std::optional<Difficulty> OfKey(std::uint8_t key) { return OfChoice(key - std::int64_t{'0'}); }
    // The game state's speed value back to the choice it came from.
    static constexpr Difficulty OfSpeed(int speed) { return Difficulty(kFastest - speed); }

    constexpr int Choice() const { return choice_; }
    // The game state's own count: 0 for the fastest, up to 4 for the slowest.
    // A difficulty added beyond 5 must leave the others their speeds, or the
    // recordings and scores made at them would replay at another pace.
    constexpr int Speed() const { return kFastest - choice_; }
    // The pause that makes one tick, longer for the slower choices.
    constexpr int TickMs() const { return TickMsOfSpeed(Speed()); }
    // The digit that the prompt takes and the status line shows.
    constexpr char Digit() const { return static_cast<char>('0' + choice_); }
    // The same as text that lasts the whole run: the key's name in a key script.
    constexpr std::string_view DigitText() const { return std::string_view("0123456789").substr(choice_, 1); }

    static constexpr int TickMsOfSpeed(int speed) { return (speed + 1) * 30; }

    constexpr bool operator==(const Difficulty&) const = default;

private:
    explicit constexpr Difficulty(int choice) : choice_(choice) {}
    int choice_;
};

}  // namespace nuv
