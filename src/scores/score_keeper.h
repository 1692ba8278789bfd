// The score keeper: a console layer that takes each final score the game hands
// down and adds it to the score table, with the session recording that
// replays to it. Nothing it does shows on the screen or stops the game; what
// went wrong is said once, after the console is given back. Beside the field,
// where the window has room, it shows the best games at the difficulty being
// played, and after each game how that game placed.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/core/forwarding_console.h"
#include "scores/score_panel.h"
#include "scores/score_store.h"

namespace nuv {

struct KeeperSetup {
    std::string name;     // the player's
    std::string version;  // "nuv 1.1"
    // The covered share as the status line shows it, from the claimed cells:
    // the game's own formatting, handed in from above.
    std::function<std::string(int covered)> coveredShare;
    // The session recording's path; without one nothing can prove a score,
    // and `sessionFailure` says why there is none.
    std::optional<std::string> session;
    std::string sessionFailure;
    // Asked at each final score: why the session's recording stopped since,
    // when it did. A score its recording does not hold is not kept.
    std::function<std::optional<std::string>()> sessionStopped;
    // Whether there is a state folder whose table the side panel shows.
    bool tableShown = false;
};

class ScoreKeeper final : public ForwardingConsole {
public:
    ScoreKeeper(ConsolePlatform& below, ScoreStore& store, KeeperSetup setup);

    void ReportGameResult(const GameResult& result) override;
    void ReportGameStart(int gameNumber, int difficulty) override;
    // The hold layer above waits here for input; the keeper changes no time.
    int SleepUntilInput(int milliseconds) override { return Below().SleepUntilInput(milliseconds); }

    // The lines for standard error: a table kept aside, scores not kept.
    // False when any score was not kept.
    bool ReportAtExit(std::ostream& errors) const;

private:
    // Sends the side panel's lines for the difficulty, read from the table now.
    void ShowPanel(int difficulty, const std::optional<GamePlacing>& placing);

    ScoreStore& store_;
    KeeperSetup setup_;
    std::vector<std::string> setAside_;
    std::vector<std::string> notKept_;
};

}  // namespace nuv
