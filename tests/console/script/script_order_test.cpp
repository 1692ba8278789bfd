// A script's lines need not be sorted: the input queue hands out the same
// events, at the same moments, whatever the order of the lines, as long as
// lines of equal times keep their order among themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "console/script/key_script.h"
#include "console/script/timed_input_queue.h"

namespace nuv {
namespace {

struct QueueRanDry {};

struct HandedOut {
    std::int64_t clock;
    ConsoleEventType type;
    std::uint16_t virtualKey;
    std::uint32_t state;
    bool down;
    friend bool operator==(const HandedOut&, const HandedOut&) = default;
};

// Every event the queue hands out for the script's lines, read one by one.
std::vector<HandedOut> HandOut(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const auto read = ReadKeyScript(text);
    EXPECT_TRUE(std::holds_alternative<std::vector<ScriptedKey>>(read)) << std::get<ScriptError>(read).message;
    TimedInputQueue queue(nullptr, [] { throw QueueRanDry{}; });
    for (const ScriptedKey& line : std::get<std::vector<ScriptedKey>>(read)) queue.Queue(line);
    std::vector<HandedOut> events;
    while (queue.Left() > 0) {
        const ConsoleInputEvent event = queue.Read();
        events.push_back({queue.Clock(), event.type, event.key.wVirtualKeyCode, event.key.dwControlKeyState,
                          event.key.bKeyDown});
    }
    return events;
}

// Lines whose events all lie at their press time, and lines whose release lies
// at a moment of its own (a hold that no other line's times meet), so that the
// order of the events is the order of (time, line) and nothing else.
std::vector<std::pair<std::int64_t, std::string>> MakeLines(std::mt19937& random) {
    constexpr const char* kKeys[] = {"a", "Up", "Shift+Tab", "5", "Raw(38,72,0,256)"};
    constexpr const char* kEnds[] = {"", " 0", " down", " up"};
    std::vector<std::pair<std::int64_t, std::string>> lines;
    for (int i = 0; i < 3000; ++i) {
        const std::int64_t time = 1000 * static_cast<std::int64_t>(random() % 40);
        const std::string at = std::to_string(time) + (random() % 3 == 0 ? ":" + std::to_string(1 + random() % 3) : "");
        std::string line = at + " ";
        if (random() % 10 == 0) {
            line += "Other";
        } else {
            line += kKeys[random() % std::size(kKeys)];
            // A hold from 1 to 999 that no other line has.
            line += i < 999 && random() % 2 == 0 ? " " + std::to_string(i + 1) : kEnds[random() % std::size(kEnds)];
        }
        lines.emplace_back(time, line);
    }
    return lines;
}

TEST(ScriptOrder, ShuffledLinesGiveTheSameEvents) {
    std::mt19937 random(2024);
    const auto timed = MakeLines(random);
    std::vector<std::string> inOrder;
    for (const auto& [time, line] : timed) inOrder.push_back(line);

    // The same lines shuffled, then each time's lines put back in their own
    // order at the places that time now holds.
    std::vector<std::size_t> places(timed.size());
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
    std::shuffle(places.begin(), places.end(), random);
    std::map<std::int64_t, std::vector<std::size_t>> slotsOfTime;
    for (std::size_t slot = 0; slot < places.size(); ++slot) slotsOfTime[timed[places[slot]].first].push_back(slot);
    std::vector<std::string> shuffled(timed.size());
    std::map<std::int64_t, std::size_t> usedOfTime;
    for (const auto& [time, line] : timed) shuffled[slotsOfTime[time][usedOfTime[time]++]] = line;
    ASSERT_NE(shuffled, inOrder);

    std::vector<std::string> reversedTimes = inOrder;
    std::stable_sort(reversedTimes.begin(), reversedTimes.end(), [&](const std::string& a, const std::string& b) {
        return std::stoll(a) > std::stoll(b);
    });

    const std::vector<HandedOut> expected = HandOut(inOrder);
    ASSERT_EQ(expected.size(), HandOut(shuffled).size());
    EXPECT_TRUE(HandOut(shuffled) == expected);
    EXPECT_TRUE(HandOut(reversedTimes) == expected);
    EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end(),
                               [](const HandedOut& a, const HandedOut& b) { return a.clock < b.clock; }));
}

// Events queued while the game runs go behind those of their moment that were
// queued before them, also when both wait unread.
TEST(ScriptOrder, EventsQueuedLaterGoBehindTheirMoment) {
    TimedInputQueue queue(nullptr, [] { throw QueueRanDry{}; });
    auto key = [](std::uint16_t code) {
        ConsoleInputEvent event{ConsoleEventType::Key, {}};
        event.key.wVirtualKeyCode = code;
        return event;
    };
    queue.Queue({20, 1}, key(1));
    queue.Queue({10, 1}, key(2));
    EXPECT_EQ(queue.Read().key.wVirtualKeyCode, 2);
    queue.Queue({20, 1}, key(3));
    queue.Queue({15, 1}, key(4));
    std::vector<std::uint16_t> order;
    while (queue.Left() > 0) order.push_back(queue.Read().key.wVirtualKeyCode);
    EXPECT_EQ(order, (std::vector<std::uint16_t>{4, 1, 3}));
}

}  // namespace
}  // namespace nuv
