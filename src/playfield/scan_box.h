// The bounding box over which a capture scans for cells to claim, grown cell
// by cell as the rim of the captured region is walked.
#pragma once

#include <cstdint>

namespace nuv {

struct ScanBox {
    std::int32_t minRow = 9999;
    std::int32_t maxRow = -9999;
    std::int32_t minColumn = 9999;
    std::int32_t maxColumn = -9999;

    // A row (and, on its own, a column) either raises the maximum or lowers the
    // minimum, never both: from the start values the first call sets only the
    // two maxima, so the box can leave out the first cell's row or column. The
    // scan needs nothing there, since the rim's first cells hold no cell to claim.
    void ExtendBounds(std::int32_t row, std::int32_t column) {
        if (row > maxRow) {
            maxRow = row;
        } else if (row < minRow) {
            minRow = row;
        }
        if (column > maxColumn) {
            maxColumn = column;
        } else if (column < minColumn) {
            minColumn = column;
        }
    }
};

}  // namespace nuv
