// What a request for one of the page's files says about the codings it takes
// (Accept-Encoding) and the copy it already holds (If-None-Match,
// If-Modified-Since), read as HTTP defines these fields, so that the server
// can send a compressed copy and answer a reload with 304.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace nuv::server {

// The weight, 0 to 1, that an Accept-Encoding field gives a content coding
// ("gzip", "br", "identity"); its own entry first, then "*". An absent field
// takes only the plain form here: a client that names no coding is sent none.
// A field that does not name the plain form takes it after everything it
// names, at kUnnamedIdentity, less than the least weight a field can write.
inline constexpr double kUnnamedIdentity = 0.0001;
double CodingWeight(std::string_view acceptEncoding, bool present, std::string_view coding);

// Whether an If-None-Match field ("*", or a list of entity tags, weak or
// strong) matches the tag, by the weak comparison that a GET uses.
bool NoneMatchHits(std::string_view ifNoneMatch, std::string_view entityTag);

// An HTTP-date: the IMF-fixdate form, and the two obsolete forms a recipient
// still reads; nothing for anything else.
std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text);
// The IMF-fixdate form, "Sun, 06 Nov 1994 08:49:37 GMT".
std::string HttpDate(std::chrono::sys_seconds time);

}  // namespace nuv::server
