// A whole file as the tests compare it: its bytes, unchanged.
#pragma once

#include <string>

namespace nuv::testing {

// Every byte of the file at `path`, read in binary mode. A file that cannot be
// read fails the test that asked, with the path and the system's reason, and
// gives an empty text: a missing file never passes for an empty one.
std::string ReadFileText(const std::string& path);

}  // namespace nuv::testing
