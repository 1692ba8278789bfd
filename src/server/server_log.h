// The server's log: one line each on the standard error, "nuv-server: "
// and the text escaped, as the server's other lines; for a fault that ends
// one request and not the server, and for the progress of a long upgrade.
#pragma once

#include <string>

namespace nuv::server {

void LogLine(const std::string& line);

}  // namespace nuv::server
