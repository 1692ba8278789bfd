#include "playfield/status_line.h"

#include <string>

#include "console/core/console.h"
#include "playfield/text_format.h"
#include "playfield/actor_style.h"
#include "playfield/playfield.h"

namespace nuv {

namespace {

double CoveredShare(std::int32_t covered) { return static_cast<double>(covered) / kInteriorCells * 100.0; }

}  // namespace

std::string CoveredShareText(std::int32_t covered) { return FormatFixed(CoveredShare(covered), 2); }

void DrawStatus(std::int32_t covered, std::int32_t score, std::int32_t lives) {
    const std::string line =
        "Covered " + FormatFixed(CoveredShare(covered), 2, 5) + "  Score " + FormatInteger(score, 5) + "  Lives";
    WriteAt(25, 2, line, kBrightColour);

    // Always six characters, so lost lives are blanked out.
    std::string livesText;
    for (int i = 1; i <= 3; ++i) {
        livesText += lives >= i ? std::string(" ") + static_cast<char>(PlayerStyle.glyph) : std::string("  ");
    }
    WriteAt(CursorRow(), CursorColumn(), livesText, PlayerStyle.colour);
}

}  // namespace nuv
