// The scan knows nothing of the region's shape but the marks on its rim: on
// each row it goes in and out of the region at rim cells, by the rim cell's
// glyph, and claims the Free cells it passes while inside.
#include "playfield/region_scan.h"

#include "console/core/console.h"
#include "playfield/actor_style.h"
#include "playfield/game_state.h"
#include "playfield/glyphs.h"

namespace nuv {

namespace {

// What a rim cell does to the scan, by its glyph.
enum class RimCrossing {
    // A vertical stroke through the row: the scan goes in or comes out.
    Toggles,
    // A piece that closes the row on its right only where the walk entered it
    // with the region on that side; its Right mark says so.
    MarkDecides,
    // Any other piece: the scan comes out after claiming, otherwise goes in.
    FilledDecides,
};

struct RimRule {
    std::uint8_t glyph;
    RimCrossing crossing;
};

constexpr RimRule kRimRules[] = {
    {BoxV, RimCrossing::Toggles},      {BoxVR, RimCrossing::Toggles},     {BoxVL, RimCrossing::MarkDecides},
    {BoxDL, RimCrossing::MarkDecides}, {BoxUL, RimCrossing::MarkDecides},
};

RimCrossing CrossingOf(std::uint8_t glyph) {
    for (const RimRule& rule : kRimRules) {
        if (rule.glyph == glyph) return rule.crossing;
    }
    return RimCrossing::FilledDecides;
}

struct ScanState {
    bool inside = false;
    bool filled = false;

    void GoOut() {
        inside = false;
        filled = false;
    }
};

void CrossRim(const Cell& cell, ScanState& scan) {
    switch (CrossingOf(cell.glyph)) {
        case RimCrossing::Toggles:
            if (scan.inside) {
                scan.GoOut();
            } else {
                scan.inside = true;
            }
            break;
        case RimCrossing::MarkDecides:
            if (cell.state == RimLineRight || cell.state == RimTrailRight) {
                scan.inside = true;
            } else {
                scan.GoOut();
            }
            break;
        case RimCrossing::FilledDecides:
            if (scan.filled) {
                scan.GoOut();
            } else {
                scan.inside = true;
            }
            break;
    }
}

void Claim(int row, int column, Cell& cell) {
    game.covered = game.covered + 1;
    WriteGlyphAt(MakePosition(row, column), FillStyle.glyph, FillStyle.colour);
    cell.state = Claimed;
}

}  // namespace

void ClaimInsideRim(const ScanBox& box) {
    if (box.maxRow < box.minRow) return;
    // `filled` carries over from one row to the next; only `inside` starts afresh.
    ScanState scan;
    for (int row = box.minRow; row <= box.maxRow; ++row) {
        scan.inside = false;
        if (box.maxColumn < box.minColumn) continue;
        for (int column = box.minColumn; column <= box.maxColumn; ++column) {
            Cell& cell = game.playfield.At(row, column);
            switch (cell.state) {
                case Line:
                case Claimed:
                case Free:
                case SnakeBody:
                    if (scan.inside && cell.state == Free) {
                        Claim(row, column, cell);
                        scan.filled = true;
                    } else {
                        scan.GoOut();
                    }
                    break;
                default:
                    CrossRim(cell, scan);
                    break;
            }
        }
    }
}

}  // namespace nuv
