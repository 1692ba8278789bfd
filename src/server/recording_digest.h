// What tells two submissions apart: the SHA-256 of the recording's bytes, so
// that the same body sent again is found and stored once.
#pragma once

#include <string>
#include <string_view>

namespace nuv::server {

// The digest in lower-case hex.
std::string RecordingDigest(std::string_view recording);

}  // namespace nuv::server
