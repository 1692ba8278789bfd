#include "console/vt/size_notice.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace nuv {

namespace {

std::string SizeText(ConsoleSize size) { return std::to_string(size.columns) + " x " + std::to_string(size.rows); }

// "one more row", "3 more columns"; empty when nothing is missing.
std::string MoreOf(int missing, std::string_view unit) {
    if (missing <= 0) return {};
    const std::string count = missing == 1 ? "one" : std::to_string(missing);
    return count + " more " + std::string(unit) + (missing == 1 ? "" : "s");
}

std::string ShortfallText(ConsoleSize window, ConsoleSize needed) {
    const std::string columns = MoreOf(needed.columns - window.columns, "column");
    const std::string rows = MoreOf(needed.rows - window.rows, "row");
    const bool plural =
        (!columns.empty() && !rows.empty()) || needed.columns - window.columns > 1 || needed.rows - window.rows > 1;
    std::string text = columns.empty() ? rows : rows.empty() ? columns : columns + " and " + rows;
    if (text.empty()) return {};
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + (plural ? " are needed." : " is needed.");
}

// Breaks at blanks so that no line is wider than `width`; a word wider than
// that is cut.
std::vector<std::string> Wrap(std::string_view text, int width) {
    const auto limit = static_cast<std::size_t>(std::max(width, 1));
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string word(text.substr(at, end - at));
        at = end + 1;
        while (word.size() > limit) {
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.push_back(word.substr(0, limit));
            word.erase(0, limit);
        }
        if (!line.empty() && line.size() + 1 + word.size() > limit) lines.push_back(std::exchange(line, {}));
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<PlacedLine> SizeNoticeLines(ConsoleSize window, ConsoleSize needed) {
    // In the order they are given up when rows are short: the last stays longest.
    const std::string paragraphs[] = {
        "The window is " + SizeText(window) + "; NUV needs " + SizeText(needed) + ".",
        ShortfallText(window, needed),
        "Make the window larger, or press ESC to quit.",
    };
    std::vector<std::vector<std::string>> wrapped;
    std::size_t count = 0;
    for (const std::string& paragraph : paragraphs) {
        if (paragraph.empty()) continue;
        wrapped.push_back(Wrap(paragraph, window.columns));
        count += wrapped.back().size();
    }
    const auto rows = static_cast<std::size_t>(std::max(window.rows, 1));
    std::size_t dropped = 0;
    while (count > rows && dropped + 1 < wrapped.size()) count -= wrapped[dropped++].size();

    std::vector<PlacedLine> placed;
    int row = 1 + static_cast<int>((rows - std::min(count, rows)) / 2);
    for (std::size_t p = dropped; p < wrapped.size(); ++p) {
        for (const std::string& line : wrapped[p]) {
            if (row > static_cast<int>(rows)) return placed;
            placed.push_back({row++, 1 + std::max(0, (window.columns - static_cast<int>(line.size())) / 2), line});
        }
    }
    return placed;
}

}  // namespace nuv
