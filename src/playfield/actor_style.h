// How each actor and the claimed fill look on screen.
#pragma once

#include <cstdint>

#include "playfield/glyphs.h"

namespace nuv {

struct ActorStyle {
    std::uint8_t glyph;
    std::uint8_t colour;
};

inline constexpr ActorStyle PlayerStyle{'#', 2};
inline constexpr ActorStyle SnakeStyle{'o', 4};
inline constexpr ActorStyle ZombieStyle{'*', 4};
inline constexpr ActorStyle FillStyle{kShadeGlyph, 2};

// Colour of plain cells: lines, trails, blanks and cells drawn back under an actor.
inline constexpr std::uint8_t kCellColour = 7;
inline constexpr std::uint8_t kBrightColour = 15;

}  // namespace nuv
