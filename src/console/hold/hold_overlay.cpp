#include "console/hold/hold_overlay.h"

namespace nuv {

HoldOverlay::HoldOverlay(ConsolePlatform& console, const std::vector<std::string_view>& lines)
    : console_(console), box_(lines) {
    box_.Draw(console_);
    console_.Present();
    shown_ = true;
}

void HoldOverlay::Remove() {
    if (!shown_) return;
    shown_ = false;
    box_.Lift(console_);
    console_.Present();
}

}  // namespace nuv
