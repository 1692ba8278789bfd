// What tells submissions and games apart: the SHA-256 of the recording's
// bytes, so that the same body sent again is found and stored once, and of
// what each game did, so that the same game is listed once whatever body it
// comes in.
#pragma once

#include <string>
#include <string_view>

namespace nuv::server {

// The SHA-256 of the text in lower-case hex.
std::string RecordingDigest(std::string_view recording);

}  // namespace nuv::server
