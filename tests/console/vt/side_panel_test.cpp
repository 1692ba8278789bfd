// Where the side panel goes in a window larger than the field, and how its
// lines are cut: by the columns the terminal gives each character.
#include "console/vt/side_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nuv {
namespace {

constexpr ConsoleSize kField{80, 25};

struct PlacementCase {
    const char* name;
    ConsoleSize window;
    std::vector<std::string> lines;
    SidePanelPlacement expected;
};

const std::vector<std::string> kTwoLines{"Best at speed 5", " 1 900 ada"};

const PlacementCase kPlacements[] = {
    {"the field's own size: nothing", {80, 25}, kTwoLines, {}},
    {"a size the terminal does not tell: nothing", {0, 0}, kTwoLines, {}},
    {"wide but too few rows for the field: nothing", {120, 24}, kTwoLines, {}},
    {"one column short of the narrowest panel: nothing", {106, 25}, kTwoLines, {}},
    {"the narrowest panel: the heading goes on in a second row",
     {107, 25},
     kTwoLines,
     {1, 96, 12, {"Best at     ", "  speed 5   ", " 1 900 ada  "}}},
    {"120x40: right of the field from its top row, to the edge",
     {120, 40},
     kTwoLines,
     {8, 103, 18, {"Best at speed 5   ", " 1 900 ada        "}}},
    {"no lines: nothing", {120, 40}, {}, {}},
    {"more lines than the field has rows: the field's rows",
     {120, 30},
     std::vector<std::string>(30, "x"),
     {3, 103, 18, std::vector<std::string>(25, "x" + std::string(17, ' '))}},
};

TEST(SidePanelPlacement, SitsRightOfTheCentredFieldOnlyWhereTheWindowHasRoom) {
    for (const PlacementCase& test : kPlacements) {
        SCOPED_TRACE(test.name);
        const SidePanelPlacement placed = PlaceSidePanel(test.window, kField, test.lines, false);
        EXPECT_EQ(placed.lines, test.expected.lines);
        if (!test.expected.lines.empty()) {
            EXPECT_EQ(placed.row, test.expected.row);
            EXPECT_EQ(placed.column, test.expected.column);
            EXPECT_EQ(placed.width, test.expected.width);
        }
    }
}

TEST(StateLinePlacement, GoesBelowTheFieldWhereThereIsARowElseBesideItElseNowhere) {
    struct Case {
        const char* name;
        ConsoleSize window;
        std::string line;
        SidePanelPlacement expected;
    };
    const Case cases[] = {
        {"the field's own size: nowhere", {80, 25}, "replay x2", {}},
        {"one row more: the row below", {80, 26}, "replay x2", {26, 1, 80, {"replay x2" + std::string(71, ' ')}}},
        {"100x40: below the centred field",
         {100, 40},
         "replay x2",
         {33, 11, 80, {"replay x2" + std::string(71, ' ')}}},
        {"wide but no row to spare: beside", {120, 25}, "replay x2", {1, 103, 18, {"replay x2" + std::string(9, ' ')}}},
        {"too narrow beside and no row below: nowhere", {106, 25}, "replay x2", {}},
        {"an empty line: nothing", {100, 40}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceStateLine(c.window, kField, c.line, false), c.expected);
    }
}

// The words of a text, in order: what is shown of a panel must be made of
// them, each whole.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

TEST(SidePanelPlacement, NeverShowsPartOfAWordOrANumberAtAnyWidth) {
    struct Content {
        std::vector<std::string> lines;
        std::vector<std::string> whole;  // shown whole at every width
    };
    const Content contents[] = {
        {{"Best at speed 5", " 1 12000 ada", " 2   950 bob", "", "Game 12: rank 3"},
         {"Best at speed 5", "1 12000 ada", "Game 12: rank 3"}},
        {{"Best at speed 3", " 1 123456 Ada Augusta King Lovelace", " 2 7 a-name-longer-than-any-panel-row"},
         {"Best at speed 3", "1 123456 Ada", "2 7"}},
        {{"Best at speed 1", "10 999999 J\xc3\xb6rg M\xc3\xbcller-L\xc3\xbc" "denscheidt", "", "Game 3: not ranked"},
         {"Best at speed 1", "10 999999 J\xc3\xb6rg", "Game 3: not ranked"}},
        {{"Best at speed 4", "", "Game 1: not kept"}, {"Best at speed 4", "Game 1: not kept"}},
    };
    for (int columns = 107; columns <= 140; ++columns) {
        for (const Content& content : contents) {
            SCOPED_TRACE(std::to_string(columns) + " columns, " + content.lines[1]);
            const SidePanelPlacement placed = PlaceSidePanel({columns, 25}, kField, content.lines, false);
            ASSERT_FALSE(placed.lines.empty());
            // Every word shown is a whole word of the lines, in their order:
            // a row breaks only where a line has a blank.
            std::vector<std::string> given;
            for (const std::string& line : content.lines) {
                for (const std::string& word : Words(line)) given.push_back(word);
            }
            std::vector<std::string> shown;
            std::size_t next = 0;
            for (const std::string& row : placed.lines) {
                EXPECT_EQ(FitToColumns(row, placed.width, false), row) << "exactly the panel's width";
                for (const std::string& word : Words(row)) {
                    shown.push_back(word);
                    while (next < given.size() && given[next] != word) ++next;
                    EXPECT_LT(next, given.size()) << "'" << word << "' is no whole word of the panel";
                    ++next;
                }
            }
            const std::string shownText = " " + Joined(shown) + " ";
            for (const std::string& whole : content.whole) {
                EXPECT_NE(shownText.find(" " + whole + " "), std::string::npos) << whole << " in" << shownText;
            }
        }
    }
}

struct FitCase {
    const char* name;
    std::string text;
    int width;
    bool asciiOnly;
    std::string expected;
};

const FitCase kFits[] = {
    {"short: padded", "ada", 6, false, "ada   "},
    {"long: cut", " 1 900 a-very-long-name", 10, false, " 1 900 a-v"},
    {"accented letters take a column each", "José Müller", 6, false, "José M"},
    {"a combining mark takes none", "e\xcc\x81" "ab", 2, false, "e\xcc\x81" "a"},
    {"wide characters take two", "\xe6\x97\xa5\xe6\x9c\xac", 4, false, "\xe6\x97\xa5\xe6\x9c\xac"},
    {"a wide character across the edge goes whole", "a\xe6\x97\xa5\xe6\x9c\xac", 4, false, "a\xe6\x97\xa5 "},
    {"control bytes show as ?", "a\x1b[2Jb", 6, false, "a?[2Jb"},
    {"a C1 control shows as ?", "a\xc2\x9b" "b", 3, false, "a?b"},
    {"invalid UTF-8 shows as ?", "a\xff" "b", 3, false, "a?b"},
    {"beyond ASCII on an ASCII terminal shows as ?", "J\xc3\xb6rg \xe6\x97\xa5", 7, true, "J?rg ? "},
    {"no room at all", "ada", 0, false, ""},
};

TEST(SidePanelLineFit, CutsByTheColumnsTheTerminalDrawsAndPadsToTheWidth) {
    for (const FitCase& test : kFits) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(FitToColumns(test.text, test.width, test.asciiOnly), test.expected);
    }
}

}  // namespace
}  // namespace nuv
