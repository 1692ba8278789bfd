/*
 * Builds the window title text from the game's title, the pace step and the stage; nothing here
 * keeps state, so equal arguments give equal text.
 */
#include "console/recording/replay_title.h"

namespace nuv {

std::string PaceText(int paceStep) {
    // Code page 437 has no multiplication sign; titles are code page 437 text.
    if (paceStep >= 0) return "x" + std::to_string(1L << paceStep);
    // The step is negated first, as a shift by a negative count is undefined: -2 gives "x1/4".
    return "x1/" + std::to_string(1L << -paceStep);
}

std::string ReplayTitle(std::string_view gameTitle, int paceStep, ReplayStage stage) {
    const std::size_t first = gameTitle.find_first_not_of(' ');
    // A title of blanks alone gives an empty name and so plain "replay".
    const std::string_view name = first == std::string_view::npos
                                      ? std::string_view()
                                      : gameTitle.substr(first, gameTitle.find_last_not_of(' ') - first + 1);
    std::string title = name.empty() ? "replay" : std::string(name) + " - replay";
    switch (stage) {
        case ReplayStage::Playing:
            return title + " " + PaceText(paceStep);
        case ReplayStage::Paused:
            return title + " " + PaceText(paceStep) + " - paused";
        case ReplayStage::AtItsEnd:
            return title + " over - press a key to end";
    }
    return title;
}

}  // namespace nuv
