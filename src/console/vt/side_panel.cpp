#include "console/vt/side_panel.h"

#include <algorithm>
#include <string>

#include "base/message_text.h"
#include "console/vt/display_columns.h"

namespace nuv {

namespace {

bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

// How far a continued line's next rows stand in, so that they read as its rest.
constexpr std::string_view kContinuedIndent = "  ";

// The columns the text takes as FitToColumns shows it.
int ColumnsOf(std::string_view text, bool asciiOnly) {
    const std::string shown = FitToColumns(text, static_cast<int>(text.size()) * 2, asciiOnly);
    return static_cast<int>(shown.find_last_not_of(' ') + 1);
}

// The line in rows of at most `width` columns, broken only at blanks: a word
// goes whole to the next row, which stands in by kContinuedIndent, and a
// word too wide for any row is left out. The blanks of the line (its
// alignment) stay as they are within a row.
std::vector<std::string> WrappedRows(std::string_view line, int width, bool asciiOnly) {
    std::vector<std::string> rows(1);
    int used = 0;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t wordStart = std::min(line.find_first_not_of(' ', at), line.size());
        const std::size_t wordEnd = std::min(line.find(' ', wordStart), line.size());
        const std::string_view blanks = line.substr(at, wordStart - at);
        const std::string_view word = line.substr(wordStart, wordEnd - wordStart);
        at = wordEnd;
        const int blankColumns = static_cast<int>(blanks.size());
        const int wordColumns = ColumnsOf(word, asciiOnly);
        if (used + blankColumns + wordColumns <= width) {
            rows.back().append(blanks).append(word);
            used += blankColumns + wordColumns;
            continue;
        }
        if (word.empty()) continue;
        const int indent = static_cast<int>(kContinuedIndent.size());
        if (indent + wordColumns > width) continue;
        if (used > 0) rows.emplace_back();
        rows.back() = std::string(kContinuedIndent).append(word);
        used = indent + wordColumns;
    }
    if (rows.size() > 1 && rows.front().empty()) rows.erase(rows.begin());
    return rows;
}

}  // namespace

ConsoleCursor CentredOrigin(ConsoleSize window, ConsoleSize buffer) {
    return {std::max(0, (window.columns - buffer.columns) / 2), std::max(0, (window.rows - buffer.rows) / 2)};
}

std::string FitToColumns(std::string_view text, int width, bool asciiOnly) {
    std::string out;
    int used = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Sequence sequence = DecodeUtf8At(text, at);
        const std::size_t length = std::max<std::size_t>(sequence.length, 1);
        const bool shown = sequence.length > 0 && !IsControl(sequence.codePoint) &&
                           !(asciiOnly && sequence.codePoint >= 0x80);
        // A mark with no character before it to combine with would stand alone.
        const int columns = shown ? std::max(DisplayColumns(sequence.codePoint), used == 0 ? 1 : 0) : 1;
        if (used + columns > width) break;
        if (shown) {
            out.append(text.substr(at, length));
        } else {
            out += '?';
        }
        used += columns;
        at += length;
    }
    out.append(static_cast<std::size_t>(std::max(0, width - used)), ' ');
    return out;
}

SidePanelPlacement PlaceSidePanel(ConsoleSize window, ConsoleSize buffer, const std::vector<std::string>& lines,
                                  bool asciiOnly) {
    SidePanelPlacement placement;
    if (window.rows < buffer.rows || lines.empty()) return placement;
    const ConsoleCursor origin = CentredOrigin(window, buffer);
    const int left = origin.column + buffer.columns + kSidePanelGap;  // 0-based
    const int width = window.columns - left;
    if (width < kSidePanelMinWidth) return placement;
    placement.row = origin.row + 1;
    placement.column = left + 1;
    placement.width = width;
    for (const std::string& line : lines) {
        for (const std::string& row : WrappedRows(line, width, asciiOnly)) {
            if (placement.lines.size() == static_cast<std::size_t>(buffer.rows)) return placement;
            placement.lines.push_back(FitToColumns(row, width, asciiOnly));
        }
    }
    return placement;
}

SidePanelPlacement PlaceStateLine(ConsoleSize window, ConsoleSize buffer, std::string_view line, bool asciiOnly) {
    if (line.empty()) return {};
    const ConsoleCursor origin = CentredOrigin(window, buffer);
    if (window.columns >= buffer.columns && window.rows > origin.row + buffer.rows) {
        return {origin.row + buffer.rows + 1, origin.column + 1, buffer.columns,
                {FitToColumns(line, buffer.columns, asciiOnly)}};
    }
    return PlaceSidePanel(window, buffer, {std::string(line)}, asciiOnly);
}

}  // namespace nuv
