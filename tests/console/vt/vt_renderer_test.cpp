#include "console/vt/vt_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/core/screen_buffer.h"

namespace nuv {
namespace {

// A buffer already shown once, so that each test sees only the bytes of its change.
// That first frame ended with an explicit move of the terminal's cursor to the
// buffer's cursor at 1;1, so a change starting there needs no move.
class VtRendererTest : public ::testing::Test {
protected:
    explicit VtRendererTest(VtGlyphSet glyphs = VtGlyphSet::Utf8, VtCursorShapes shapes = VtCursorShapes::Decscusr)
        : renderer(glyphs, shapes) {
        renderer.Render(screen);
    }

    // What the layer's WriteAt does to the buffer: text at a cell, then its colour.
    void Write(int column, int row, std::string_view text, std::uint16_t colour) {
        screen.SetCursor({column, row});
        screen.WriteText(text);
        screen.FillAttributes({column, row}, colour, static_cast<int>(text.size()));
    }

    ScreenBuffer screen;
    VtRenderer renderer;
};

class VtRendererLineDrawingTest : public VtRendererTest {
protected:
    VtRendererLineDrawingTest() : VtRendererTest(VtGlyphSet::LineDrawing) {}
};

struct ColourCase {
    std::uint16_t attribute;
    const char* sgr;
};

// Console colour bits are blue 1, green 2, red 4, intensity 8; ANSI counts red 1, green 2, blue 4.
constexpr ColourCase kColours[] = {
    {0x07, "\x1b[37;40m"}, {0x02, "\x1b[32;40m"},  {0x04, "\x1b[31;40m"},  {0x01, "\x1b[34;40m"},
    {0x03, "\x1b[36;40m"}, {0x05, "\x1b[35;40m"},  {0x06, "\x1b[33;40m"},  {0x00, "\x1b[30;40m"},
    {0x0F, "\x1b[97;40m"}, {0x08, "\x1b[90;40m"},  {0x0C, "\x1b[91;40m"},  {0x7C, "\x1b[91;47m"},
    {0x1E, "\x1b[93;44m"}, {0x80, "\x1b[30;100m"}, {0xF0, "\x1b[30;107m"}, {0x107, "\x1b[37;40m"},
};

TEST(VtSgr, ConsoleColoursMapToTheirAnsiCodesOnTheirOwnBackground) {
    for (const ColourCase& row : kColours) {
        SCOPED_TRACE(row.attribute);
        EXPECT_EQ(SgrForAttribute(row.attribute), row.sgr);
    }
}

TEST(VtRendererFirstShow, ClearsAndSendsEveryCellAndTheSettings) {
    ScreenBuffer screen;
    screen.SetTitle("   NUV  1.1   ");
    VtRenderer renderer(VtGlyphSet::Utf8, VtCursorShapes::Decscusr);
    const std::string bytes = renderer.Render(screen);
    EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[H\x1b[2J\x1b[37;40m", 0), 0u);
    // The cells, the title's eight blanks and the one of the cursor-shape sequence.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), ' '), 80 * 25 + 8 + 1);
    EXPECT_NE(bytes.find("\x1b]2;   NUV  1.1   \x07"), std::string::npos);
    EXPECT_NE(bytes.find("\x1b[3 q"), std::string::npos);  // size 25: underline
    EXPECT_NE(bytes.find("\x1b[H\x1b[?25h"), std::string::npos);
    EXPECT_EQ(renderer.Render(screen), "");
}

TEST_F(VtRendererTest, OneChangedCellIsOneMoveOneColourOneGlyph) {
    Write(4, 2, "#", 2);
    EXPECT_EQ(renderer.Render(screen), "\x1b[3;5H\x1b[32m#");
}

TEST_F(VtRendererTest, AdjacentCellsNeedNoMoveAndTheSameColourNoChange) {
    Write(10, 5, "ab", 7);
    // The colour is still the one of the blank screen; the cursor stays after the text.
    EXPECT_EQ(renderer.Render(screen), "\x1b[6;11Hab");
}

TEST_F(VtRendererTest, CellsRedrawnAsTheyWereSendOnlyTheCursorMove) {
    Write(0, 0, " ", 7);
    Write(3, 3, " ", 7);
    EXPECT_EQ(renderer.Render(screen), "\x1b[4;5H");
}

TEST_F(VtRendererTest, ColourChangesOnlyWhenItChanges) {
    Write(0, 1, "x", 4);
    Write(5, 1, "y", 4);
    Write(6, 1, "z", 2);
    EXPECT_EQ(renderer.Render(screen), "\x1b[B\x1b[31mx\x1b[4Cy\x1b[32mz");
}

TEST_F(VtRendererTest, GlyphsGoOutAsUtf8ByTheWholeTable) {
    Write(0, 0, "\xda\xc4\xb0\x01\xe3", 7);
    EXPECT_EQ(renderer.Render(screen), "\xe2\x94\x8c\xe2\x94\x80\xe2\x96\x91\xe2\x98\xba\xcf\x80");
}

TEST_F(VtRendererLineDrawingTest, BoxPiecesUseTheLineDrawingSetAndTheRestAscii) {
    // Single and double box pieces alike, the shade as the checkerboard, ASCII
    // below 0x5F without leaving the set, letters after it, other glyphs as "?".
    Write(0, 0,
          "\xda\xcd\xb0"
          "A"
          "a\x82",
          7);
    EXPECT_EQ(renderer.Render(screen), "\x1b(0lqaA\x1b(Ba?");
}

TEST_F(VtRendererTest, CursorGoesWhereTheBufferCursorIs) {
    screen.SetCursor({0, 24});
    EXPECT_EQ(renderer.Render(screen), "\x1b[25H");
    EXPECT_EQ(renderer.Render(screen), "");
}

TEST_F(VtRendererTest, CursorVisibilityAndShapeFollowTheBuffer) {
    screen.SetCursorInfo({25, false});
    EXPECT_EQ(renderer.Render(screen), "\x1b[?25l");
    screen.SetCursorInfo({100, true});
    EXPECT_EQ(renderer.Render(screen), "\x1b[1 q\x1b[?25h");
    screen.SetCursorInfo({60, true});
    EXPECT_EQ(renderer.Render(screen), "");
}

TEST(VtRendererCursorShapes, LinuxConsoleHasItsOwnShapesAndNoneSendsNothing) {
    ScreenBuffer screen;
    screen.SetCursorInfo({100, true});
    VtRenderer linuxConsole(VtGlyphSet::Utf8, VtCursorShapes::LinuxConsole);
    EXPECT_NE(linuxConsole.Render(screen).find("\x1b[?6c"), std::string::npos);
    VtRenderer none(VtGlyphSet::Utf8, VtCursorShapes::None);
    const std::string bytes = none.Render(screen);
    EXPECT_EQ(bytes.find(" q"), std::string::npos);
    EXPECT_EQ(bytes.find("\x1b[?6c"), std::string::npos);
}

TEST_F(VtRendererTest, HiddenCursorIsHiddenBeforeCellsAreDrawn) {
    screen.SetCursorInfo({25, false});
    Write(1, 1, "o", 4);
    EXPECT_EQ(renderer.Render(screen), "\x1b[?25l\x1b[2;2H\x1b[31mo");
}

TEST_F(VtRendererTest, TitleIsSentWhenItChanges) {
    screen.SetTitle("NUV");
    EXPECT_EQ(renderer.Render(screen), "\x1b]2;NUV\x07");
    EXPECT_EQ(renderer.Render(screen), "");
}

TEST(VtRendererTitle, TheTerminalsOwnTitleStaysUntilOneIsSetAndAWholeRedrawSendsItAgain) {
    ScreenBuffer screen;
    VtRenderer renderer(VtGlyphSet::Utf8, VtCursorShapes::Decscusr);
    EXPECT_EQ(renderer.Render(screen).find("\x1b]"), std::string::npos);
    screen.SetTitle("NUV");
    EXPECT_EQ(renderer.Render(screen), "\x1b]2;NUV\x07");
    renderer.Invalidate();
    EXPECT_NE(renderer.Render(screen).find("\x1b]2;NUV\x07"), std::string::npos);
}

TEST_F(VtRendererTest, TextEndingInTheLastColumnMovesTheCursorBackExplicitly) {
    Write(79, 0, "x", 7);
    // After the last column the terminal's cursor column is not trusted: no move relative to it.
    EXPECT_EQ(renderer.Render(screen), "\x1b[79Cx\x1b[2H");
}

TEST_F(VtRendererTest, InvalidateSendsTheWholeScreenAgain) {
    Write(2, 2, "#", 2);
    renderer.Render(screen);
    renderer.Invalidate();
    const std::string bytes = renderer.Render(screen);
    EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_NE(bytes.find("\x1b[32m#\x1b[37m"), std::string::npos);
}

// What a terminal would show from the bytes: escape sequences and carriage
// returns (cursor moves) taken out, the rest decoded as UTF-8 into one code
// point per cell.
std::u32string ShownCharacters(const std::string& bytes) {
    std::u32string shown;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x40) ++i;
            ++i;
        } else if (byte == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == ']') {
            i = bytes.find('\x07', i) + 1;
        } else if (byte == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '(') {
            i += 3;
        } else if (byte == '\r') {
            ++i;
        } else {
            const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            char32_t c = length == 1 ? byte : byte & (0x3F >> (length - 1));
            for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            shown += c;
            i += static_cast<std::size_t>(length);
        }
    }
    return shown;
}

// Every one of the 256 glyphs on one screen, shown from scratch: each cell is
// one character, and no glyph (the arrows and faces below 32 among them)
// ever reaches the terminal as a control code.
TEST(VtRendererWholeTable, EveryGlyphIsOnePrintableCharacter) {
    ScreenBuffer screen;
    std::string all(256, '\0');
    for (int glyph = 0; glyph < 256; ++glyph) all[static_cast<std::size_t>(glyph)] = static_cast<char>(glyph);
    screen.WriteText(all);

    VtRenderer utf8(VtGlyphSet::Utf8, VtCursorShapes::None);
    const std::u32string shown = ShownCharacters(utf8.Render(screen));
    ASSERT_EQ(shown.size(), 80u * 25u);
    for (int glyph = 0; glyph < 256; ++glyph) {
        SCOPED_TRACE(glyph);
        const char32_t c = shown[static_cast<std::size_t>(glyph)];
        EXPECT_TRUE(c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0));
        if (glyph > 0x20 && glyph < 0x7F) {
            EXPECT_EQ(c, static_cast<char32_t>(glyph));
        }
        if (glyph >= 179 && glyph <= 218) {
            EXPECT_TRUE(c >= 0x2500 && c <= 0x257F);  // box drawing
        }
    }
    EXPECT_EQ(shown[0x01], U'\u263A');
    EXPECT_EQ(shown[0x1B], U'\u2190');
    EXPECT_EQ(shown[0x7F], U'\u2302');
    EXPECT_EQ(shown[0xDB], U'\u2588');
    EXPECT_EQ(shown[0xFE], U'\u25A0');

    VtRenderer lineDrawing(VtGlyphSet::LineDrawing, VtCursorShapes::None);
    const std::string bytes = lineDrawing.Render(screen);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const bool escapeOrTitleEnd = byte == 0x1b || (byte == 0x07 && bytes.rfind("\x1b]", i) != std::string::npos);
        ASSERT_TRUE(escapeOrTitleEnd || byte == '\r' || (byte >= 0x20 && byte < 0x7F))
            << "byte " << int(byte) << " at " << i;
    }
    EXPECT_EQ(ShownCharacters(bytes).size(), 80u * 25u);
}

// A window larger than the buffer: every move is offset by the origin, and a
// new origin draws everything again from a cleared screen.
TEST_F(VtRendererTest, AnOriginOffsetsEveryMoveAndANewOneRedrawsEverything) {
    renderer.SetOrigin({20, 7});
    const std::string moved = renderer.Render(screen);
    EXPECT_TRUE(moved.starts_with("\x1b[0m\x1b[H\x1b[2J\x1b[8;21H")) << moved;
    EXPECT_TRUE(moved.ends_with("\x1b[8;21H\x1b[?25h")) << moved;

    Write(3, 2, "ab", 7);
    EXPECT_EQ(renderer.Render(screen), "\x1b[10;24Hab");

    renderer.SetOrigin({20, 7});
    EXPECT_EQ(renderer.Render(screen), "");
    renderer.SetOrigin({0, 0});
    EXPECT_TRUE(renderer.Render(screen).starts_with("\x1b[0m\x1b[H\x1b[2J\x1b[37;40m")) << "redrawn at the corner";
}

// The side panel goes out in the terminal's own colours after the cells, only
// where it changed; lines it no longer has are blanked; a whole redraw sends
// it again after the clear. The next cell after it needs a move of its own.
TEST_F(VtRendererTest, TheSidePanelIsSentWhereItChangedAndBlankedWhereItShrank) {
    renderer.SetOrigin({20, 7});
    renderer.Render(screen);
    renderer.SetSidePanel({8, 103, 4, {"ab  ", "cd  "}});
    EXPECT_EQ(renderer.Render(screen), "\x1b[0m\x1b[8;103Hab  \x1b[9;103Hcd  \x1b[8;21H");
    EXPECT_EQ(renderer.Render(screen), "");

    renderer.SetSidePanel({8, 103, 4, {"x   "}});
    Write(0, 0, "z", 7);
    EXPECT_EQ(renderer.Render(screen), "\x1b[37;40mz\x1b[0m\x1b[9;103H    \x1b[8;103Hx   \x1b[8;22H");

    renderer.Invalidate();
    const std::string redrawn = renderer.Render(screen);
    EXPECT_TRUE(redrawn.starts_with("\x1b[0m\x1b[H\x1b[2J")) << redrawn;
    EXPECT_NE(redrawn.find("\x1b[0m\x1b[8;103Hx   "), std::string::npos) << redrawn;

    renderer.SetSidePanel({});
    EXPECT_EQ(renderer.Render(screen), "\x1b[0m\x1b[8;103H    \x1b[8;22H");
}

TEST_F(VtRendererLineDrawingTest, TheSidePanelLeavesTheLineDrawingSetFirst) {
    Write(0, 0, "\xc4", 7);
    renderer.SetSidePanel({1, 90, 2, {"qq"}});
    const std::string bytes = renderer.Render(screen);
    EXPECT_NE(bytes.find("\x1b(0q\x1b(B\x1b[0m\x1b[1;90Hqq"), std::string::npos) << bytes;
}

}  // namespace
}  // namespace nuv
