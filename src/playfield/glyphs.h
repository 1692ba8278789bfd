// The code page 437 glyphs of the field, and the arms of each box glyph: the
// one table that every rule reading connections (junctions, walking, the
// snake's tail) consults, so no two rules can disagree about a glyph.
#pragma once

#include <cstdint>

namespace nuv {

inline constexpr std::uint8_t BoxV = 179;   // │
inline constexpr std::uint8_t BoxVL = 180;  // ┤
inline constexpr std::uint8_t BoxDL = 191;  // ┐
inline constexpr std::uint8_t BoxUR = 192;  // └
inline constexpr std::uint8_t BoxUH = 193;  // ┴
inline constexpr std::uint8_t BoxDH = 194;  // ┬
inline constexpr std::uint8_t BoxVR = 195;  // ├
inline constexpr std::uint8_t BoxH = 196;   // ─
inline constexpr std::uint8_t BoxVH = 197;  // ┼
inline constexpr std::uint8_t BoxUL = 217;  // ┘
inline constexpr std::uint8_t BoxDR = 218;  // ┌

inline constexpr std::uint8_t kMarginGlyph = '.';
inline constexpr std::uint8_t kBlankGlyph = ' ';
inline constexpr std::uint8_t kTailMaskGlyph = '%';  // no arms: hides the snake's tail from joins
inline constexpr std::uint8_t kShadeGlyph = 176;

// Arm bits; the values are those of the junction mask.
inline constexpr int kArmUp = 1;
inline constexpr int kArmLeft = 2;
inline constexpr int kArmRight = 4;
inline constexpr int kArmDown = 8;

struct GlyphArms {
    std::uint8_t glyph;
    int arms;
};

inline constexpr GlyphArms kBoxGlyphArms[] = {
    {BoxV, kArmUp | kArmDown},
    {BoxVL, kArmUp | kArmDown | kArmLeft},
    {BoxDL, kArmDown | kArmLeft},
    {BoxUR, kArmUp | kArmRight},
    {BoxUH, kArmUp | kArmLeft | kArmRight},
    {BoxDH, kArmDown | kArmLeft | kArmRight},
    {BoxVR, kArmUp | kArmDown | kArmRight},
    {BoxH, kArmLeft | kArmRight},
    {BoxVH, kArmUp | kArmDown | kArmLeft | kArmRight},
    {BoxUL, kArmUp | kArmLeft},
    {BoxDR, kArmDown | kArmRight},
};

// The arms of a glyph; 0 for every glyph that is not a box piece.
constexpr int ArmsOf(std::uint8_t glyph) {
    for (const GlyphArms& entry : kBoxGlyphArms) {
        if (entry.glyph == glyph) return entry.arms;
    }
    return 0;
}

constexpr bool HasArm(std::uint8_t glyph, int arm) { return (ArmsOf(glyph) & arm) != 0; }

}  // namespace nuv
