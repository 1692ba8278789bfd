// The status line on screen row 25: the claimed share, the score and the lives.
#pragma once

#include <cstdint>

namespace nuv {

void DrawStatus(std::int32_t covered, std::int32_t score, std::int32_t lives);

}  // namespace nuv
