#include "console/recording/replay_seek.h"

#include <algorithm>


namespace nuv {

namespace {

struct SeekKeyCode {
    std::uint16_t virtualKey;
    SeekKey key;
};

// The virtual key codes of a PC keyboard, which every backend reports.
constexpr SeekKeyCode kSeekKeys[] = {
    {39, SeekKey::Forward}, {37, SeekKey::Back}, {34, SeekKey::NextMoment},
    {33, SeekKey::PreviousMoment}, {36, SeekKey::Start}, {35, SeekKey::End},
};

}  // namespace

std::optional<SeekKey> SeekKeyOf(const ConsoleKeyEvent& key) {
    // The keys that have a character (digits of a keypad with NumLock) are no seek.
    if (key.uChar.AsciiChar != 0) return std::nullopt;
    for (const SeekKeyCode& code : kSeekKeys) {
        if (code.virtualKey == key.wVirtualKeyCode) return code.key;
    }
    return std::nullopt;
}

std::int64_t SeekTarget(SeekKey key, std::int64_t clock, const ReplayMap& map) {
    const auto within = [&](std::int64_t ms) { return std::clamp<std::int64_t>(ms, 0, map.total); };
    switch (key) {
        case SeekKey::Back:
            return within(clock - kSeekStepMs);
        case SeekKey::Forward:
            return within(clock + kSeekStepMs);
        case SeekKey::Start:
            return 0;
        case SeekKey::End:
            return map.total;
        case SeekKey::NextMoment:
            for (const ReplayMoment& moment : map.moments) {
                if (moment.clock > clock) return within(moment.clock);
            }
            return clock;
        case SeekKey::PreviousMoment:
            for (auto it = map.moments.rbegin(); it != map.moments.rend(); ++it) {
                if (it->clock < clock - kMomentSlackMs) return within(it->clock);
            }
            return clock;
    }
    return clock;
}

std::string ClockText(std::int64_t ms) {
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    const auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (seconds < 3600) return std::to_string(seconds / 60) + ":" + two(seconds % 60);
    return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

std::string MomentText(const ReplayMoment& moment) {
    switch (moment.kind) {
        case ReplayMomentKind::LifeLost:
            return "life lost";
        case ReplayMomentKind::LevelComplete:
            return "level " + std::to_string(moment.level) + " complete";
        case ReplayMomentKind::FinalScore:
            return "final score";
    }
    return "moment";
}

std::size_t MomentsReached(const ReplayMap& map, std::int64_t clock) {
    return static_cast<std::size_t>(
        std::upper_bound(map.moments.begin(), map.moments.end(), clock,
                         [](std::int64_t at, const ReplayMoment& moment) { return at < moment.clock; }) -
        map.moments.begin());
}

}  // namespace nuv
