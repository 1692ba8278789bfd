#include "scores/score_panel.h"

#include <algorithm>

#include "base/message_text.h"

namespace nuv {

namespace {

std::string RightAligned(int value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string PlacingText(const GamePlacing& placing) {
    const std::string game = "Game " + std::to_string(placing.game) + ": ";
    switch (placing.kind) {
        case GamePlacing::Kind::Ranked:
            return game + "rank " + std::to_string(placing.rank);
        case GamePlacing::Kind::NotRanked:
            return game + "not ranked";
        case GamePlacing::Kind::NotKept:
            return game + "not kept";
    }
    return game;
}

}  // namespace

std::vector<std::string> ScorePanelLines(int difficulty, const std::vector<ScoreEntry>& best,
                                         const std::optional<GamePlacing>& placing) {
    std::vector<std::string> lines;
    if (best.empty() && !placing) return lines;
    lines.push_back("Best at speed " + std::to_string(difficulty));
    // The scores right-aligned under each other, as wide as the widest.
    std::size_t scoreWidth = 0;
    for (const ScoreEntry& entry : best) scoreWidth = std::max(scoreWidth, std::to_string(entry.score).size());
    int rank = 0;
    for (const ScoreEntry& entry : best) {
        lines.push_back(RightAligned(++rank, 2) + " " + RightAligned(entry.score, scoreWidth) + " " +
                        EscapeText(entry.name));
    }
    if (placing) {
        lines.emplace_back();
        lines.push_back(PlacingText(*placing));
    }
    return lines;
}

}  // namespace nuv
