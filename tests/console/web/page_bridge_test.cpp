#include "console/web/page_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace nuv::web {
namespace {

// One entry of the script's table, `name: number,` (decimal or 0x hex) after
// its indent, as a name and a value; nothing for any other line.
std::optional<std::pair<std::string, unsigned>> TableEntry(const std::string& line) {
    const auto nameBegin = line.find_first_not_of(' ');
    const auto colon = line.find(": ");
    const auto comma = line.find(',', colon);
    if (nameBegin == std::string::npos || colon == std::string::npos || comma == std::string::npos ||
        nameBegin >= colon) {
        return std::nullopt;
    }
    const std::string name = line.substr(nameBegin, colon - nameBegin);
    const std::string number = line.substr(colon + 2, comma - colon - 2);
    const bool isName =
        std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    if (!isName || number.empty() || !std::isdigit(static_cast<unsigned char>(number[0]))) return std::nullopt;
    std::size_t used = 0;
    const unsigned long value = std::stoul(number, &used, 0);
    if (used != number.size()) return std::nullopt;
    return std::make_pair(name, static_cast<unsigned>(value));
}

// The page script's table of bridge numbers, the entries inside its
// Object.freeze({...}), as names and values.
std::map<std::string, unsigned> ScriptBridgeNumbers() {
    const std::string path = NUV_SOURCE_DIR "/src/console/web/page/bridge_numbers.js";
    std::ifstream file(path);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::map<std::string, unsigned> numbers;
    bool inTable = false;
    for (std::string line; std::getline(file, line);) {
        if (line.find("Object.freeze({") != std::string::npos) {
            inTable = true;
        } else if (inTable && line.rfind("})", 0) == 0) {
            return numbers;
        } else if (const auto entry = inTable ? TableEntry(line) : std::nullopt) {
            numbers[entry->first] = entry->second;  // the last of a repeated name counts, as in the script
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
