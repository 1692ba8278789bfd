// The parts of a request's target: its path and its query parameters, with
// percent escapes decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuv::server {

// Decodes %XX escapes (and '+' as a blank when `plusIsBlank`, as a query has
// it); empty for a malformed escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsBlank);

struct RequestTarget {
    std::string_view path;   // still encoded
    std::string_view query;  // after '?', still encoded
};
RequestTarget SplitTarget(std::string_view target);

// The decoded value of the first `key=` in the query; nothing when the key is
// not there. A malformed escape gives the sentinel "\xff" (never valid UTF-8).
std::optional<std::string> QueryParameter(std::string_view query, std::string_view key);

}  // namespace nuv::server
