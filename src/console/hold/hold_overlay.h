// A framed box of text laid over the middle of the field while the game is
// held, shown at once and put back cell for cell when it goes
// (console/field_box.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/core/console_platform.h"
#include "console/core/field_box.h"

namespace nuv {

inline constexpr ConsoleSize kHoldField = kBoxField;
inline constexpr std::uint16_t kHoldBoxAttribute = kBoxAttribute;

class HoldOverlay {
public:
    // Draws the framed lines centred on the field and shows them at once.
    HoldOverlay(ConsolePlatform& console, const std::vector<std::string_view>& lines);
    HoldOverlay(const HoldOverlay&) = delete;
    HoldOverlay& operator=(const HoldOverlay&) = delete;

    // Puts back what the box covered and shows it; once.
    void Remove();

private:
    ConsolePlatform& console_;
    FieldBox box_;
    bool shown_ = false;
};

}  // namespace nuv
