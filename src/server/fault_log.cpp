#include "server/fault_log.h"

#include <iostream>

#include "base/message_text.h"

namespace nuv::server {

// One write of the whole line, so that lines of several workers never mix.
void LogFault(const std::string& what) { std::cerr << "nuv-server: " + EscapeText(what) + "\n" << std::flush; }

}  // namespace nuv::server
