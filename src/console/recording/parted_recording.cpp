#include "console/recording/parted_recording.h"

#include "base/message_text.h"

namespace nuv {

std::string PartedRecordingText(std::uint64_t lineNumber, const std::optional<std::string>& versionLine) {
    std::string text = "changed, or made by another version of the game, at line " + std::to_string(lineNumber);
    if (versionLine) text += " (it says '" + EscapeToken(*versionLine) + "')";
    return text;
}

}  // namespace nuv
