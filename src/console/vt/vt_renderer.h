// Shows an emulated console screen buffer on a VT terminal. The renderer keeps
// what the terminal shows and turns the difference to the buffer into bytes:
// only changed cells, a cursor move only where the next cell is not where the
// terminal's cursor already stands and then the cheapest one, a colour change
// only when the colour changes and then only of the half that changes. Pure:
// the caller writes the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/core/screen_buffer.h"
#include "console/vt/side_panel.h"
#include "console/vt/vt_cursor_moves.h"

namespace nuv {

enum class VtGlyphSet : std::uint8_t {
    Utf8,         // every code page 437 glyph as its Unicode character
    LineDrawing,  // box pieces through the VT100 line-drawing set, ASCII for the rest
};

enum class VtCursorShapes : std::uint8_t {
    Decscusr,      // CSI n SP q, as xterm and its followers have it
    LinuxConsole,  // CSI ? n c of the Linux text console
    None,
};

// The SGR sequence for a console attribute: console colour bits are blue 1,
// green 2, red 4, intensity 8, foreground low nibble, background high nibble.
std::string SgrForAttribute(std::uint16_t attribute);

// A glyph for a terminal without UTF-8: the byte to send and whether it comes
// from the line-drawing set.
struct VtFallbackGlyph {
    char byte;
    bool lineDrawing;
};
VtFallbackGlyph FallbackGlyph(std::uint8_t glyph);

// Cursor shape for a console cursor size (percent of the cell) in each style;
// and the sequence that gives the terminal its own shape back.
std::string CursorShapeSequence(VtCursorShapes style, int size);
std::string DefaultCursorShapeSequence(VtCursorShapes style);

class VtRenderer {
public:
    VtRenderer(VtGlyphSet glyphs, VtCursorShapes shapes) : glyphs_(glyphs), shapes_(shapes) {}

    // The bytes that bring the terminal from what it shows to `buffer`; empty
    // when nothing changed.
    std::string Render(const ScreenBuffer& buffer);
    // What the terminal shows is unknown (start, resume, a new window size): the
    // next Render clears the screen and sends every cell and every setting.
    void Invalidate() { valid_ = false; }
    // Where the buffer's top-left cell sits on the terminal, 0-based: a window
    // larger than the buffer shows it centred. A new origin redraws everything.
    void SetOrigin(ConsoleCursor origin);
    // The side panel beside the buffer, in the terminal's own colours: the next
    // Render draws it where it changed or the screen was cleared, blanking
    // what the panel shown before took.
    void SetSidePanel(SidePanelPlacement panel) { panel_ = std::move(panel); }

private:
    void MoveTo(std::string& out, int column, int row, std::optional<std::string_view> rewrite = std::nullopt);
    // The bytes that write the shown cells from the cursor up to `column` again,
    // when they all have the current colour; nothing otherwise.
    std::optional<std::string> Rewrite(int column, int row, int columns) const;
    void AppendGlyph(std::string& out, std::uint8_t glyph);
    void AppendTitle(std::string& out, const std::string& title) const;
    void AppendSidePanel(std::string& out);

    VtGlyphSet glyphs_;
    VtCursorShapes shapes_;
    bool valid_ = false;
    ConsoleSize shownSize_{};
    ConsoleCursor origin_{};
    std::vector<ScreenCell> shown_;
    std::optional<VtCursorPlace> cursor_;  // nothing: not known
    std::optional<std::uint16_t> attribute_;
    bool lineDrawingOn_ = false;
    std::optional<bool> cursorVisible_;
    std::optional<int> cursorShape_;
    std::optional<std::string> title_;
    SidePanelPlacement panel_;
    SidePanelPlacement shownPanel_;
};

}  // namespace nuv
