#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "playfield/text_format.h"
#include "playfield/playfield.h"

namespace nuv::testing {
namespace {

// The status line's share, every value it can take, as printf rounds it: the
// whole-number rounding must never move a last digit.
TEST(FormatFixed, EqualsPrintfForEveryShareOfTheField) {
    for (int covered = 0; covered <= kInteriorCells; ++covered) {
        const double share = static_cast<double>(covered) / kInteriorCells * 100.0;
        char expected[32];
        std::snprintf(expected, sizeof expected, "%5.2f", share);
        ASSERT_EQ(FormatFixed(share, 2, 5), expected) << covered;
    }
}

TEST(FormatFixed, WritesLeadingZerosSignsAndNoPointWithoutDecimals) {
    EXPECT_EQ(FormatFixed(0.004, 2), "0.00");
    EXPECT_EQ(FormatFixed(0.07, 3), "0.070");
    EXPECT_EQ(FormatFixed(-1.5, 1, 6), "  -1.5");
    EXPECT_EQ(FormatFixed(41.6, 0), "42");
    EXPECT_EQ(FormatFixed(100.0, 2, 5), "100.00");
}

}  // namespace
}  // namespace nuv::testing
