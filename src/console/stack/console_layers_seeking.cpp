// Seeking in a replay, apart from the rest of console_layers so that only a
// front end that seeks links it.
#include "console/core/console.h"
#include "console/stack/console_layers.h"

namespace nuv {

void ConsoleLayers::MapReplay(ReplayMap map) {
    map_ = std::move(map);
    runMapped_ = &ConsoleLayers::RunMapped;
}

void ConsoleLayers::RunMapped(ConsoleLayers& layers, ConsolePlatform& top, const std::function<void()>& program) {
    layers.replayConsole_->SetSeeking(layers.map_, layers.choice_.replayPlace);
    for (;;) {
        try {
            layers.RunOnce(program);
            return;
        } catch (const ReplayRestart& restart) {
            // A seek back: the game again from its start, unseen up to the target.
            layers.mismatchLine_.reset();
            layers.replayConsole_->Restart(restart.target);
            layers.CheckReplay();
            UseConsolePlatform(top);
        }
    }
}

}  // namespace nuv
