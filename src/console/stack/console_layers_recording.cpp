// The recorder on top of the stack, apart from the rest of console_layers so
// that only a front end that records links it.
#include <optional>

#include "console/stack/console_layers.h"

namespace nuv {

class ConsoleLayers::Recording final : public TopLayer {
public:
    Recording(RecordingLines& lines, RecordingHead head) : lines_(lines), head_(std::move(head)) {}

    ConsolePlatform& Over(ConsolePlatform& below) override { return recorder_.emplace(below, lines_, head_); }
    void Finish() override {
        if (recorder_) recorder_->Finish();
    }
    const ConsoleRecorder* Recorder() const override { return recorder_ ? &*recorder_ : nullptr; }

private:
    RecordingLines& lines_;
    RecordingHead head_;
    std::optional<ConsoleRecorder> recorder_;
};

std::size_t ConsoleLayers::RecordTo(RecordingLines& lines, RecordingHead head) {
    recordings_.push_back(std::make_unique<Recording>(lines, std::move(head)));
    return recordings_.size() - 1;
}

}  // namespace nuv
