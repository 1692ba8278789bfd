// What tells submissions and games apart: the SHA-256 of the recording's
// bytes, so that the same body sent again is found and stored once, and of
// the play each game was played from, so that the same game is listed once
// whatever body it comes in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nuv::server {

// The digest in lower-case hex.
std::string RecordingDigest(std::string_view recording);

// Where a digest of the leading bytes of a text ends, and the bytes that
// follow those in its digest alone.
struct DigestCut {
    std::size_t end = 0;
    std::string tail;
};

// One digest in lower-case hex per cut, in one pass over `text` however many
// cuts there are; their ends go up (or stay) from one cut to the next.
std::vector<std::string> PrefixDigests(std::string_view text, const std::vector<DigestCut>& cuts);

}  // namespace nuv::server
