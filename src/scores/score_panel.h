// What the side panel beside the field says: the best games at the
// difficulty being played and, once a game has ended, how it placed. Plain
// lines; the terminal breaks one too long for the panel at its blanks, so
// the words of a line are its units (a name's words are its last).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scores/score_table.h"

namespace nuv {

// Below the rest once the session's recording has stopped: from then on no
// game of the session can be proved, so none is kept.
inline constexpr const char* kRecordingStoppedPanelLine = "Recording stopped: no score is kept";

// How the game that just ended fared.
struct GamePlacing {
    enum class Kind { Ranked, NotRanked, NotKept };
    Kind kind = Kind::Ranked;
    int game = 0;  // its number in the session
    int rank = 0;  // from 1, for Ranked
};

// "Best at speed D", then one line per entry (rank, score, escaped name),
// best first, and after a game a blank line and its placing. Nothing at all
// when there is neither an entry nor a placing to show.
std::vector<std::string> ScorePanelLines(int difficulty, const std::vector<ScoreEntry>& best,
                                         const std::optional<GamePlacing>& placing);

}  // namespace nuv
