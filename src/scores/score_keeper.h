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
    // Why the session's recording stopped, when it did: asked as the game
    // goes, to say so at once, and so cheap to ask.
    std::function<std::optional<std::string>()> sessionStopped;
    // The same after looking at the file itself, asked before each entry: a
    // score its recording does not hold (or no longer holds) is not kept.
    std::function<std::optional<std::string>()> sessionChecked;
    // The digest of the recording so far, which the entry carries.
    std::function<BytesProof()> sessionProof;
    // How long a table lock held by another program is waited for.
    int lockWaitMs = 10'000;
    // Whether there is a state folder whose table the side panel shows.
    bool tableShown = false;
};

class ScoreKeeper final : public ForwardingConsole {
public:
    ScoreKeeper(ConsolePlatform& below, ScoreStore& store, KeeperSetup setup);

    void ReportGameResult(const GameResult& result) override;
    void ReportGameStart(int gameNumber, int difficulty) override;
    // The hold layer above waits here for input; the keeper changes no time.
    // A recording that stops during a game is said in the panel at once.
    int SleepUntilInput(int milliseconds) override;
    void Sleep(int milliseconds) override;

    // The lines for standard error: each table kept aside, and each reason a
    // score was not kept with the games it cost. False when any score was not kept.
    bool ReportAtExit(std::ostream& errors) const;

private:
    // Sends the side panel's lines for the difficulty, read from the table now.
    void ShowPanel(int difficulty, const std::optional<GamePlacing>& placing);
    void NoteStoppedRecording();
    ScoreAddition AddWaiting(const ScoreEntry& entry);

    ScoreStore& store_;
    KeeperSetup setup_;
    std::vector<std::string> setAside_;
    // Each game not kept, with why.
    std::vector<std::pair<int, std::string>> notKept_;
    int difficulty_ = 0;
    std::optional<GamePlacing> placing_;
    bool stoppedShown_ = false;
};

// "nuv: the score was not kept: game 3: why", one line per reason, its games
// in the order they ended ("games 1 to 4 and 7: why").
std::string NotKeptLines(const std::vector<std::pair<int, std::string>>& games);

}  // namespace nuv
