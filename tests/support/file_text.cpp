#include "support/file_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace nuv::testing {

namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string ReadFileText(const std::string& path) {
    errno = 0;
    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        ADD_FAILURE() << "cannot open \"" << path << "\": " << std::strerror(errno);
        return "";
    }
    std::string text;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) text.append(chunk, got);
    if (std::ferror(file.get()) != 0) {
        ADD_FAILURE() << "cannot read \"" << path << "\": " << std::strerror(errno);
        return "";
    }
    return text;
}

}  // namespace nuv::testing
