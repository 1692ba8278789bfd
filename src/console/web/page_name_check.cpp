// The page's name field asks the game whether the shared score table would
// take the name typed there: the rule and its words are the game's own
// (base/player_name_rule.h), the same that the score server answers with, so
// that the page's script holds no second copy of them. The script calls in
// while the game waits (ASYNCIFY has unwound it); the check only computes.
#include <emscripten.h>

#include <string>

#include "base/player_name_rule.h"

// clang-format off
EM_JS(int, NuvTypedNameSize, (), { return lengthBytesUTF8(globalThis.nuvPage.typedName()) + 1; });
EM_JS(void, NuvCopyTypedName, (char* name, int size), { stringToUTF8(globalThis.nuvPage.typedName(), name, size); });
EM_JS(void, NuvShowNameRefusal, (const char* refusal), { globalThis.nuvPage.showNameRefusal(UTF8ToString(refusal)); });
// clang-format on

// Checks the field's text and shows why the name is refused, or nothing. An
// empty field gives the page's default name, and is no refusal.
extern "C" EMSCRIPTEN_KEEPALIVE void nuv_check_name() {
    std::string name(static_cast<std::size_t>(NuvTypedNameSize()), '\0');
    NuvCopyTypedName(name.data(), static_cast<int>(name.size()));
    name.resize(name.size() - 1);
    NuvShowNameRefusal(name.empty() ? "" : nuv::PlayerNameRefusal(name).c_str());
}
