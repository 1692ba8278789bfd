// The first line or trail cell straight above the snake's head lies on the rim
// of the snake's side and is entered from below. Its glyph says which way a
// walker sets off along that rim with the snake's side on its right: the
// capture's walk around the snake's side and a relocated zombie both set off
// so. Any other glyph there has an arm down, which only a join toward the
// snake's body gives, and names no way on by itself.
#pragma once

#include <cstdint>
#include <optional>

#include "playfield/glyphs.h"
#include "base/position.h"

namespace nuv {

struct StartHeading {
    std::uint8_t glyph;
    Position step;
};

inline constexpr StartHeading kStartHeadings[] = {
    {BoxUR, kRight},
    {BoxUH, kRight},
    {BoxH, kRight},
    {BoxUL, kUp},
};

// The step for a glyph of the table; none for any other glyph.
constexpr std::optional<Position> StartHeadingOf(std::uint8_t glyph) {
    for (const StartHeading& heading : kStartHeadings) {
        if (heading.glyph == glyph) return heading.step;
    }
    return std::nullopt;
}

}  // namespace nuv
