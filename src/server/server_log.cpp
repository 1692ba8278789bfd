#include "server/server_log.h"

#include <iostream>

#include "base/message_text.h"

namespace nuv::server {

// One write of the whole line, so that lines of several workers never mix.
void LogLine(const std::string& line) { std::cerr << "nuv-server: " + EscapeText(line) + "\n" << std::flush; }

}  // namespace nuv::server
