// The plainest renderer that still sends only what changed: every row that
// differs from what the terminal shows is sent again in full, from its first
// column, with a colour change wherever the colour changes along it. Written
// for the terminal-output benchmark only, as the baseline a cell diff must beat.
#pragma once

#include <string>
#include <vector>

#include "console/core/screen_buffer.h"

namespace nuv::bench {

class FullRowRenderer {
public:
    // The bytes that bring the terminal to `buffer`; empty when nothing changed.
    std::string Render(const ScreenBuffer& buffer);

private:
    bool drawn_ = false;
    std::vector<ScreenCell> shown_;
    ConsoleCursor cursor_{};
    bool cursorVisible_ = true;
};

}  // namespace nuv::bench
