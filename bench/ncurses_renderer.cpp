#define NCURSES_WIDECHAR 1
#include "ncurses_renderer.h"

#include <curses.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "console/core/cp437.h"

namespace nuv::bench {

namespace {

// Console colour bits (blue 1, green 2, red 4, intensity 8) to the terminal's
// colour numbers (red 1, green 2, blue 4, bright 8).
short TerminalColour(int consoleColour) {
    return static_cast<short>(((consoleColour & 1) << 2) | (consoleColour & 2) | ((consoleColour & 4) >> 2) |
                              (consoleColour & 8));
}

constexpr std::uint16_t kPlainAttribute = 7;

}  // namespace

NcursesRenderer::NcursesRenderer(int fd, const char* term) {
    file_ = fdopen(dup(fd), "r+");
    screen_ = newterm(term, file_, file_);
    if (file_ == nullptr || screen_ == nullptr) {
        std::fprintf(stderr, "ncurses could not start on the terminal \"%s\"\n", term);
        std::exit(1);
    }
    set_term(screen_);
    nonl();
    start_color();
    // The game's plain colour, light grey on black, as ncurses' own default
    // pair: the cells in it then need no colour change at all, which is
    // ncurses at its leanest.
    assume_default_colors(TerminalColour(kPlainAttribute & 0x0F), TerminalColour(kPlainAttribute >> 4));
    pairs_.emplace(kPlainAttribute, 0);
}

NcursesRenderer::~NcursesRenderer() {
    set_term(screen_);
    endwin();
    delscreen(screen_);
    std::fclose(file_);
}

short NcursesRenderer::PairFor(std::uint16_t attribute) {
    const auto found = pairs_.find(attribute);
    if (found != pairs_.end()) return found->second;
    const auto pair = static_cast<short>(pairs_.size());  // pair 0 is taken by the plain colour
    init_pair(pair, TerminalColour(attribute & 0x0F), TerminalColour((attribute >> 4) & 0x0F));
    pairs_.emplace(attribute, pair);
    return pair;
}

void NcursesRenderer::Draw(const ScreenBuffer& buffer) {
    set_term(screen_);
    const ConsoleSize size = buffer.Size();
    std::vector<cchar_t> row(static_cast<std::size_t>(size.columns));
    for (int y = 0; y < size.rows && y < LINES; ++y) {
        for (int x = 0; x < size.columns; ++x) {
            const ScreenCell& cell = buffer.CellAt(x, y);
            const wchar_t text[2] = {static_cast<wchar_t>(kCp437ToUnicode[cell.glyph]), L'\0'};
            setcchar(&row[static_cast<std::size_t>(x)], text, A_NORMAL, PairFor(cell.attribute), nullptr);
        }
        mvwadd_wchnstr(stdscr, y, 0, row.data(), size.columns < COLS ? size.columns : COLS);
    }
    const int visible = buffer.CursorInfo().visible ? 1 : 0;
    if (visible != cursorVisible_) {
        curs_set(visible);
        cursorVisible_ = visible;
    }
    wmove(stdscr, buffer.Cursor().row, buffer.Cursor().column);
    wrefresh(stdscr);
}

}  // namespace nuv::bench
