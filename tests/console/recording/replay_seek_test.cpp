// Where each seek key takes a replay, and how the place is said: the clock
// stays within the recording, the moment keys step over the moments in order
// (PageUp right after a moment goes to the one before it), and the texts name
// the clock, the total and the last moment reached.
#include "console/recording/replay_seek.h"

#include <gtest/gtest.h>

#include "console/core/us_keyboard.h"
#include "console/recording/replay_title.h"

namespace nuv {
namespace {

const ReplayMap kMap{60'000,
                     {{5'000, ReplayMomentKind::LifeLost, 1, 1},
                      {20'000, ReplayMomentKind::LevelComplete, 1, 1},
                      {40'000, ReplayMomentKind::FinalScore, 1, 2}}};

TEST(SeekTarget, EveryKeyFromEveryKindOfPlace) {
    struct Case {
        SeekKey key;
        std::int64_t clock;
        std::int64_t target;
    };
    const Case cases[] = {
        {SeekKey::Forward, 0, 10'000},         {SeekKey::Forward, 55'000, 60'000},  // not past the end
        {SeekKey::Back, 25'000, 15'000},       {SeekKey::Back, 4'000, 0},           // not before the start
        {SeekKey::Start, 33'000, 0},           {SeekKey::End, 3'000, 60'000},
        {SeekKey::NextMoment, 0, 5'000},       {SeekKey::NextMoment, 5'000, 20'000},  // the one reached is behind
        {SeekKey::NextMoment, 41'000, 41'000},  // none ahead: it stays
        {SeekKey::PreviousMoment, 30'000, 20'000},
        {SeekKey::PreviousMoment, 21'000, 5'000},  // just after a moment: the one before it
        {SeekKey::PreviousMoment, 7'001, 5'000},   {SeekKey::PreviousMoment, 6'999, 6'999},  // none before
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SeekTarget(c.key, c.clock, kMap), c.target)
            << static_cast<int>(c.key) << " from " << c.clock;
    }
}

TEST(SeekKeyOf, TheSixKeysAndNoOther) {
    EXPECT_EQ(SeekKeyOf(*UsKeyEvent("Right")), SeekKey::Forward);
    EXPECT_EQ(SeekKeyOf(*UsKeyEvent("Left")), SeekKey::Back);
    EXPECT_EQ(SeekKeyOf(*UsKeyEvent("PgDn")), SeekKey::NextMoment);
    EXPECT_EQ(SeekKeyOf(*UsKeyEvent("PgUp")), SeekKey::PreviousMoment);
    EXPECT_EQ(SeekKeyOf(*UsKeyEvent("Home")), SeekKey::Start);
    EXPECT_EQ(SeekKeyOf(*UsKeyEvent("End")), SeekKey::End);
    for (const char* other : {"Up", "Down", "Space", "q", "+", "Esc", "7"}) {
        EXPECT_EQ(SeekKeyOf(*UsKeyEvent(other)), std::nullopt) << other;
    }
}

TEST(ReplayPlaceText, TheClockTheTotalAndTheLastMomentReached) {
    EXPECT_EQ(ReplayPlaceText(0, kMap), "0:00 / 1:00 - moment 0/3");
    EXPECT_EQ(ReplayPlaceText(5'000, kMap), "0:05 / 1:00 - moment 1/3: life lost");
    EXPECT_EQ(ReplayPlaceText(39'999, kMap), "0:39 / 1:00 - moment 2/3: level 1 complete");
    EXPECT_EQ(ReplayPlaceText(60'000, kMap), "1:00 / 1:00 - moment 3/3: final score");
    EXPECT_EQ(ReplayPlaceText(3'723'000, ReplayMap{36'000'000, {}}), "1:02:03 / 10:00:00");
    EXPECT_EQ(ReplayTitle("  NUV  ", 2, ReplayStage::Paused, ReplayPlaceText(5'000, kMap)),
              "NUV - replay x4 - paused - 0:05 / 1:00 - moment 1/3: life lost");
}

}  // namespace
}  // namespace nuv
