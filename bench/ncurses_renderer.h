// The same screen-buffer states drawn through ncurses, for the terminal-output
// benchmark only: ncurses keeps its own picture of the terminal and sends what
// changed, optimised for the terminal described by its terminfo entry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>

#include "console/core/screen_buffer.h"

struct screen;

namespace nuv::bench {

class NcursesRenderer {
public:
    // Draws on the terminal open at `fd`, described by the terminfo entry `term`.
    NcursesRenderer(int fd, const char* term);
    ~NcursesRenderer();
    NcursesRenderer(const NcursesRenderer&) = delete;
    NcursesRenderer& operator=(const NcursesRenderer&) = delete;

    // Brings the terminal to `buffer`: cells, colours, cursor place and visibility.
    void Draw(const ScreenBuffer& buffer);

private:
    short PairFor(std::uint16_t attribute);

    std::FILE* file_ = nullptr;
    struct screen* screen_ = nullptr;
    std::map<std::uint16_t, short> pairs_;
    int cursorVisible_ = -1;
};

}  // namespace nuv::bench
