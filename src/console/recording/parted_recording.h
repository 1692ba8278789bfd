// What is said of a recording that a replay parts from at one of its check
// lines. The game cannot tell a recording edited by hand from one made by
// another build of the game, so the words name both; the recording's own
// version line, when it has one, lets the reader judge which. The one wording
// for every place that replays a recording: the replay on a console, the
// check of the score table, the score server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nuv {

// "changed, or made by another version of the game, at line N (it says
// '# version ...')": the parenthesis only when the recording has a version
// line, that line escaped.
std::string PartedRecordingText(std::uint64_t lineNumber, const std::optional<std::string>& versionLine);

}  // namespace nuv
