// The status line on screen row 25: the claimed share, the score and the lives.
#pragma once

#include <cstdint>
#include <string>

namespace nuv {

// The claimed share of the field in per cent, "57.34", as the status line shows it.
std::string CoveredShareText(std::int32_t covered);

void DrawStatus(std::int32_t covered, std::int32_t score, std::int32_t lives);

}  // namespace nuv
