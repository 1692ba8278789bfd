#include "console/web/page_bridge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace nuv::web {
namespace {

// The page script's table of bridge numbers, `name: number,` a line inside its
// Object.freeze({...}), as names and values.
std::map<std::string, unsigned> ScriptBridgeNumbers() {
    const std::string path = NUV_SOURCE_DIR "/src/console/web/page/bridge_numbers.js";
    std::ifstream file(path);
    EXPECT_TRUE(file) << "cannot read " << path;
    const std::regex entry(R"(\s*(\w+): (0x[0-9a-fA-F]+|[0-9]+),.*)");
    std::map<std::string, unsigned> numbers;
    bool inTable = false;
    for (std::string line; std::getline(file, line);) {
        if (line.find("Object.freeze({") != std::string::npos) {
            inTable = true;
        } else if (inTable && line.rfind("})", 0) == 0) {
            return numbers;
        } else if (std::smatch match; inTable && std::regex_match(line, match, entry)) {
            numbers[match[1]] = static_cast<unsigned>(std::stoul(match[2], nullptr, 0));
        }
    }
    ADD_FAILURE() << path << " has no whole Object.freeze({ ... }) table";
    return numbers;
}

// A number that one side changes or names differently from the other would
// turn a key into another key, a press into a release, or a recording's name
// into its text.
TEST(PageBridge, TheScriptNamesEveryNumberAsTheWebConsoleDoes) {
    std::map<std::string, unsigned> console;
    for (const PageBridgeNumber& number : kPageBridgeNumbers) console[std::string(number.name)] = number.value;
    EXPECT_EQ(ScriptBridgeNumbers(), console);
}

}  // namespace
}  // namespace nuv::web
