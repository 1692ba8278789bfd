// A game played from a key script on the in-memory console beneath the
// recorder, for the tests of what recordings hold and replay to.
#pragma once

#include <cstdint>
#include <string>

#include "console/script/key_script.h"

namespace nuv::testing {

// The recording's text of the game that `script` plays from `seed`.
std::string RecordGame(const std::string& script, std::uint32_t seed);
// The script a text reads to; a failed test when it does not read.
KeyScript ReadScriptText(const std::string& text);

}  // namespace nuv::testing
