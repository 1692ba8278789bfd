#include "console/recording/replay_title.h"

namespace nuv {

std::string PaceText(int paceStep) {
    // Code page 437 has no multiplication sign; titles are code page 437 text.
    if (paceStep >= 0) return "x" + std::to_string(1L << paceStep);
    // The step is negated first, as a shift by a negative count is undefined: -2 gives "x1/4".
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

std::string ReplayPlaceText(std::int64_t clock, const ReplayMap& map) {
    std::string text = ClockText(clock) + " / " + ClockText(map.total);
    if (map.moments.empty()) return text;
    const std::size_t reached = MomentsReached(map, clock);
    text += " - moment " + std::to_string(reached) + "/" + std::to_string(map.moments.size());
    if (reached > 0) text += ": " + MomentText(map.moments[reached - 1]);
    return text;
}

std::string ReplayTitle(std::string_view gameTitle, int paceStep, ReplayStage stage) {
    const std::size_t first = gameTitle.find_first_not_of(' ');
    const std::string_view name = first == std::string_view::npos
                                      ? std::string_view()
                                      : gameTitle.substr(first, gameTitle.find_last_not_of(' ') - first + 1);
    const std::string state = ReplayStateText(paceStep, stage);
    return name.empty() ? state : std::string(name) + " - " + state;
}

std::string ReplayTitle(std::string_view gameTitle, int paceStep, ReplayStage stage, std::string_view place) {
    // The state ends the title: the place follows it.
    std::string title = ReplayTitle(gameTitle, paceStep, stage);
    if (!place.empty()) title += " - " + std::string(place);
    return title;
}

}  // namespace nuv
