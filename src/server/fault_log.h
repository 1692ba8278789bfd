// The server's log of faults that end one request and not the server: one
// line each on the standard error, escaped, as the server's other lines.
#pragma once

#include <string>

namespace nuv::server {

void LogFault(const std::string& what);

}  // namespace nuv::server
