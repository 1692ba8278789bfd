// Claiming the side of a closed trail that does not hold the snake's head.
#pragma once

namespace nuv {

void CaptureArea();

}  // namespace nuv
