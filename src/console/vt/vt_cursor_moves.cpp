#include "console/vt/vt_cursor_moves.h"

#include "console/vt/vt_renderer.h"

namespace nuv {

namespace {

// CSI n final, with n left out where it is 1, the default.
std::string Relative(int count, char final) {
    if (count == 1) return std::string("\x1b[") + final;
    return "\x1b[" + std::to_string(count) + final;
}

// CUP in its shortest form: a parameter of 1 may be left out.
std::string Absolute(int row, int column) {
    std::string out = "\x1b[";
    if (row > 0) out += std::to_string(row + 1);
    if (column > 0) {
        out += ';';
        out += std::to_string(column + 1);
    }
    out += 'H';
    return out;
}

std::string Vertical(int from, int to) {
    if (to > from) return Relative(to - from, 'B');
    if (to < from) return Relative(from - to, 'A');
    return {};
}

// Sets the cheaper string in `best`.
void Offer(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

int AnsiColour(int consoleColour) {
    return ((consoleColour & 1) << 2) | (consoleColour & 2) | ((consoleColour & 4) >> 2);
}
int ForegroundCode(int colour) { return ((colour & 8) != 0 ? 90 : 30) + AnsiColour(colour); }
int BackgroundCode(int colour) { return ((colour & 8) != 0 ? 100 : 40) + AnsiColour(colour); }

}  // namespace

std::string CheapestCursorMove(std::optional<VtCursorPlace> from, int row, int column,
                               std::optional<std::string_view> rewrite) {
    if (from && from->row == row && from->column == column) return {};
    std::string best = Absolute(row, column);
    if (!from) return best;
    const std::string vertical = Vertical(from->row, row);
    // Back to the first column, then right: works whatever the column was.
    Offer(best, vertical + "\r" + (column > 0 ? Relative(column, 'C') : std::string()));
    if (from->column) {
        const int now = *from->column;
        if (column > now) Offer(best, vertical + Relative(column - now, 'C'));
        if (column < now) Offer(best, vertical + Relative(now - column, 'D'));
        if (column == now) Offer(best, vertical);
        if (rewrite && row == from->row && column > now) Offer(best, std::string(*rewrite));
    }
    return best;
}

std::string ColourChange(std::optional<std::uint16_t> from, std::uint16_t to) {
    if (from == to) return {};
    if (!from) return SgrForAttribute(to);
    const int foreground = to & 0x0F;
    const int background = (to >> 4) & 0x0F;
    const bool sameForeground = (*from & 0x0F) == foreground;
    const bool sameBackground = ((*from >> 4) & 0x0F) == background;
    if (sameBackground) return "\x1b[" + std::to_string(ForegroundCode(foreground)) + "m";
    if (sameForeground) return "\x1b[" + std::to_string(BackgroundCode(background)) + "m";
    return SgrForAttribute(to);
}

}  // namespace nuv
