// Seeking in a replay, apart from the rest of console_layers so that only a
// front end that seeks links it.
#include "console/core/console.h"
#include "console/recording/replay_seeking.h"
#include "console/stack/console_layers.h"

namespace nuv {

void ConsoleLayers::MapReplay(ReplayMap map) {
    runSeekable_ = [this, map = std::move(map)](ConsolePlatform& top, const std::function<void()>& program) {
        replayConsole_->SetSeeking(SeekingIn(map, choice_.replayPlace));
        for (;;) {
            try {
                RunOnce(program);
                return;
            } catch (const ReplayRestart& restart) {
                // A seek back: the game again from its start, unseen up to the target.
                mismatchLine_.reset();
                replayConsole_->Restart(restart.target);
                CheckReplay();
                UseConsolePlatform(top);
            }
        }
    };
}

}  // namespace nuv
