#include "playfield/join_glyph.h"

#include "playfield/game_state.h"
#include "playfield/glyphs.h"

namespace nuv {

namespace {

// Each neighbour, the arm of `pos` that points at it, and the arm it must show
// back toward `pos` for the join to count.
struct Neighbour {
    Position step;
    int arm;
    int armBack;
};
constexpr Neighbour kNeighbours[] = {
    {{-1, 0}, kArmUp, kArmDown},
    {{0, -1}, kArmLeft, kArmRight},
    {{0, 1}, kArmRight, kArmLeft},
    {{1, 0}, kArmDown, kArmUp},
};

// The glyph for each arm mask; a single arm is drawn as the straight piece along it.
constexpr std::uint8_t kGlyphForMask[16] = {
    0, BoxV, BoxH, BoxUL, BoxH, BoxUR, BoxH, BoxUH, BoxV, BoxV, BoxDL, BoxVL, BoxDR, BoxVR, BoxDH, BoxVH,
};

}  // namespace

std::uint8_t JoinGlyph(const Position& pos, const Position& toward) {
    int mask = 0;
    for (const Neighbour& neighbour : kNeighbours) {
        const Position cell = pos + neighbour.step;
        if (HasArm(game.playfield[cell].glyph, neighbour.armBack) || SamePosition(toward, cell)) mask += neighbour.arm;
    }
    return kGlyphForMask[mask];
}

}  // namespace nuv
