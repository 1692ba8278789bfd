#include "console/vt/key_repeat_filter.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "console/core/us_keyboard.h"

namespace nuv {
namespace {

ConsoleKeyEvent Key(std::string_view name, bool down, bool shift = false) {
    ConsoleKeyEvent key = *UsKeyEvent(name, shift, false, false);
    key.bKeyDown = down;
    return key;
}

// Feeds press-and-release pairs as the decoder makes them for a terminal without
// release events, and gives the names of the keys that reached the queue.
std::string Queue(std::deque<ConsoleInputEvent>& queue, KeyRepeatFilter& filter, std::string_view name,
                  bool shift = false) {
    std::string admitted;
    for (const bool down : {true, false}) {
        const ConsoleKeyEvent key = Key(name, down, shift);
        if (filter.Admit(queue, key)) {
            queue.push_back({ConsoleEventType::Key, key});
            admitted += down ? "v" : "^";
        }
    }
    return admitted;
}

TEST(KeyRepeatFilter, ARepeatOfTheKeyWaitingUnreadIsDroppedWithItsRelease) {
    std::deque<ConsoleInputEvent> queue;
    KeyRepeatFilter filter;
    EXPECT_EQ(Queue(queue, filter, "Right"), "v^");
    for (int repeat = 0; repeat < 30; ++repeat) EXPECT_EQ(Queue(queue, filter, "Right"), "");
    EXPECT_EQ(queue.size(), 2u);

    // Another key after it, and the first again after that, are each kept.
    EXPECT_EQ(Queue(queue, filter, "Left"), "v^");
    EXPECT_EQ(Queue(queue, filter, "Right"), "v^");
    EXPECT_EQ(queue.size(), 6u);
}

TEST(KeyRepeatFilter, EveryPressOfAPaceKeyIsKeptSinceEachIsAStep) {
    for (const auto& [name, shift] : {std::pair{"=", true}, std::pair{"-", false}}) {
        SCOPED_TRACE(name);
        std::deque<ConsoleInputEvent> queue;
        KeyRepeatFilter filter;
        for (int press = 0; press < 3; ++press) EXPECT_EQ(Queue(queue, filter, name, shift), "v^");
        EXPECT_EQ(queue.size(), 6u);
    }
}

TEST(KeyRepeatFilter, TheSameKeyIsTakenAgainOnceTheGameHasReadIt) {
    std::deque<ConsoleInputEvent> queue;
    KeyRepeatFilter filter;
    EXPECT_EQ(Queue(queue, filter, "Space"), "v^");
    queue.clear();  // the game took it
    EXPECT_EQ(Queue(queue, filter, "Space"), "v^");
}

TEST(KeyRepeatFilter, AModifierMakesItAnotherKey) {
    std::deque<ConsoleInputEvent> queue;
    KeyRepeatFilter filter;
    EXPECT_EQ(Queue(queue, filter, "Y"), "v^");
    EXPECT_EQ(Queue(queue, filter, "Y", true), "v^");
}

}  // namespace
}  // namespace nuv
