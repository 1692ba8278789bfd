// The tests' file reader: a file it cannot read fails the test that asked,
// naming the file, instead of passing for an empty one.
#include "support/file_text.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace nuv::testing {
namespace {

TEST(ReadFileText, AFileItCannotReadFailsTheTestNamingTheFile) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::string missing = folder + "/nuv-no-such-folder/recording.keys";
    EXPECT_NONFATAL_FAILURE(ReadFileText(missing), "\"" + missing + "\": ");
    // A folder opens on some systems and fails only at the read.
    EXPECT_NONFATAL_FAILURE(ReadFileText(folder), "\"" + folder + "\": ");
}

TEST(ReadFileText, AnEmptyFileIsReadAsNoBytes) {
    const std::string path = std::filesystem::temp_directory_path().string() + "/nuv-empty-file-test";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(ReadFileText(path), "");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace nuv::testing
