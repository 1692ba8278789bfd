// A whole file as the tests compare it: its bytes, unchanged.
#pragma once

#include <string>

namespace nuv::testing {

// Every byte of the file at `path`, read in binary mode; empty when it cannot be read.
std::string ReadFileText(const std::string& path);

}  // namespace nuv::testing
