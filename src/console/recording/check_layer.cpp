#include "console/recording/check_layer.h"

#include <algorithm>

namespace nuv {

CheckLayer::CheckLayer(ConsolePlatform& below, std::vector<RecordedCheck> checks,
                       std::function<void(const RecordedCheck&)> mismatch)
    : ForwardingConsole(below), checks_(std::move(checks)), mismatch_(std::move(mismatch)) {}

const RecordedCheck* CheckLayer::FirstUnmet() const { return met_ < checks_.size() ? &checks_[met_] : nullptr; }

void CheckLayer::Sleep(int milliseconds) {
    Below().Sleep(milliseconds);
    clock_ += std::max(milliseconds, 0);
}

void CheckLayer::Beep(int hertz, int milliseconds) {
    Below().Beep(hertz, milliseconds);
    clock_ += std::max(milliseconds, 0);
}

void CheckLayer::ReportGameResult(const GameResult& result) {
    // Results beyond the last check line are those of a recording cut short,
    // or of one made before check lines were written: nothing to compare.
    if (met_ < checks_.size()) {
        const RecordedCheck& check = checks_[met_];
        if (check.result != result || check.clock != clock_) {
            mismatch_(check);
        } else {
            ++met_;
        }
    }
    Below().ReportGameResult(result);
}

}  // namespace nuv
