// The row scan of a capture: claims every Free cell that lies inside the
// marked rim of the captured region.
#pragma once

#include "playfield/scan_box.h"

namespace nuv {

// Runs over `box` row by row; each cell claimed is counted in `covered`,
// becomes Claimed (keeping its blank glyph) and is drawn with the fill.
void ClaimInsideRim(const ScanBox& box);

}  // namespace nuv
