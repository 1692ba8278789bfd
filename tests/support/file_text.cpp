#include "support/file_text.h"

#include <fstream>
#include <sstream>

namespace nuv::testing {

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace nuv::testing
