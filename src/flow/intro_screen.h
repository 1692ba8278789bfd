// The intro screen shown before the difficulty prompt.
#pragma once

namespace nuv {

// Draws on a cleared screen; leaves the cursor after its last text (row 22, column 55).
void ShowIntro();

}  // namespace nuv
