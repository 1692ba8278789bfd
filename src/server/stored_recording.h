// What the table keeps of a submitted recording: what replays. Its head (the
// recording's first line, its seed and speed), every event line and every
// check line, each written as the game's own recorder writes it, and the
// first comments up to a small limit; blank lines, padding, line endings and
// the comments past the limit are not kept. The text kept reads back to the
// same events, head and checks, so that it replays to the same games, and it
// is what the server stores and serves for the recording.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuv::server {

// The comment lines kept of a recording, counted with their newlines: they are
// kept in order until the next one would pass this, and no comment after that.
// The recorder's own three comment lines take about a tenth of it.
inline constexpr std::size_t kKeptCommentBytes = 1024;

// The recording as it is stored. `body` must read as a recording (as one that
// was verified does); throws std::invalid_argument when it does not.
std::string StoredRecording(std::string_view body);

}  // namespace nuv::server
