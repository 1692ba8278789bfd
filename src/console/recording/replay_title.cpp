#include "console/recording/replay_title.h"

namespace nuv {

std::string PaceText(int paceStep) {
    // Code page 437 has no multiplication sign; titles are code page 437 text.
    if (paceStep >= 0) return "x" + std::to_string(1L << paceStep);
    return "x1/" + std::to_string(1L << -paceStep);
}

std::string ReplayStateText(int paceStep, ReplayStage stage) {
    switch (stage) {
        case ReplayStage::Playing:
            return "replay " + PaceText(paceStep);
        case ReplayStage::Paused:
            return "replay " + PaceText(paceStep) + " - paused";
        case ReplayStage::AtItsEnd:
            return "replay over - press a key to end";
    }
    return "replay";
}

std::string ReplayTitle(std::string_view gameTitle, int paceStep, ReplayStage stage) {
    const std::size_t first = gameTitle.find_first_not_of(' ');
    const std::string_view name = first == std::string_view::npos
                                      ? std::string_view()
                                      : gameTitle.substr(first, gameTitle.find_last_not_of(' ') - first + 1);
    const std::string state = ReplayStateText(paceStep, stage);
    return name.empty() ? state : std::string(name) + " - " + state;
}

}  // namespace nuv
