#include "console/vt/side_panel.h"

#include <algorithm>

#include "base/message_text.h"
#include "console/vt/display_columns.h"

namespace nuv {

namespace {

bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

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
    const std::size_t count = std::min(lines.size(), static_cast<std::size_t>(buffer.rows));
    for (std::size_t i = 0; i < count; ++i) placement.lines.push_back(FitToColumns(lines[i], width, asciiOnly));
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
