#include "flow/intro_screen.h"

#include <string>
#include <string_view>

#include "base/version.h"
#include "console/core/console.h"
#include "playfield/actor_style.h"

namespace nuv {

namespace {

// Where the cursor stands: the texts so marked continue right after the previous one.
inline constexpr int kAtCursor = 0;

struct IntroText {
    int row;
    int column;
    std::uint8_t colour;
    std::string_view text;
};

constexpr std::string_view kCreditLine = "A terminal game by the NUV crew.";  // 32 characters
constexpr std::string_view kWebAddress = "nuv11.test";  // 10 characters, a reserved test domain

constexpr IntroText kIntroHead[] = {
    {1, 30, 15, "-+["},
    {kAtCursor, kAtCursor, 124, kTitle},
    {kAtCursor, kAtCursor, 15, "]+-"},
    {3, 24, 15, kCreditLine},
    {4, 35, 2, kWebAddress},
    {6, 17, 7, "The purpose of the game is to avoid being"},
    {7, 17, 7, "killed by enemies. Enemies are the two zombies"},
    {8, 17, 7, "running on the boundary, and the snake moving"},
    {9, 17, 7, "inside the territory."},
    {11, 17, 7, "You can leave the boundary and draw a line inside"},
    {12, 17, 7, "the territory; then you return on the boundary,"},
    {13, 17, 7, "filling a rectangle. Once you have filled an area"},
    {14, 17, 7, "greater than 75% of the whole surface you reach"},
    {15, 17, 7, "the next level."},
};

struct LegendRow {
    int row;
    std::string_view label;
    ActorStyle style;
};

constexpr LegendRow kLegend[] = {
    {17, "Player: ", PlayerStyle},
    {18, "Snake:  ", SnakeStyle},
    {19, "Zombi:  ", ZombieStyle},
};

constexpr IntroText kIntroFoot[] = {
    {21, 26, 15, "Use cursor keys to navigate."},
    {22, 25, 15, "Use [SPACE] to leave boundary."},
};

void Write(const IntroText& entry) {
    const int row = entry.row == kAtCursor ? CursorRow() : entry.row;
    const int column = entry.column == kAtCursor ? CursorColumn() : entry.column;
    WriteAt(row, column, entry.text, entry.colour);
}

}  // namespace

void ShowIntro() {
    for (const IntroText& entry : kIntroHead) Write(entry);
    for (const LegendRow& legend : kLegend) {
        WriteAt(legend.row, 17, legend.label, 7);
        const char glyph[1] = {static_cast<char>(legend.style.glyph)};
        WriteAt(CursorRow(), CursorColumn(), std::string_view(glyph, 1), legend.style.colour);
    }
    for (const IntroText& entry : kIntroFoot) Write(entry);
}

}  // namespace nuv
