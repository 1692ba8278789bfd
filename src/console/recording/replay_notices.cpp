#include "console/recording/replay_notices.h"

#include <string>
#include <string_view>
#include <vector>

#include "console/recording/replay_title.h"

namespace nuv {

std::string ReplayNotices::Line() const { return place_.empty() ? state_ : state_ + " - " + place_; }

void ReplayNotices::ShowNotice(bool stays) {
    std::vector<std::string_view> lines{state_};
    if (!place_.empty()) lines.push_back(place_);
    notice_.emplace(lines);
    shownAt_ = Below().TickCount();
    stays_ = stays;
}

void ReplayNotices::Tell(int paceStep, bool paused, bool atEnd) {
    const bool news = told_;
    told_ = true;
    const ReplayStage stage = atEnd ? ReplayStage::AtItsEnd : paused ? ReplayStage::Paused : ReplayStage::Playing;
    state_ = ReplayStateText(paceStep, stage);
    if (Below().ShowStateLine(Line())) {
        notice_.reset();
        return;
    }
    if (!news && !atEnd) return;
    ShowNotice(atEnd);
}

void ReplayNotices::Place(std::int64_t clock, const ReplayMap& map, bool sought) {
    place_ = ReplayPlaceText(clock, map);
    if (Below().ShowStateLine(Line())) {
        notice_.reset();
        return;
    }
    // A notice already up follows the clock; a seek brings one up.
    if (sought) {
        ShowNotice(stays_ && notice_.has_value());
    } else if (notice_) {
        notice_->Lift(Below());
        notice_.emplace(std::vector<std::string_view>{state_, place_});
    }
}

bool ReplayNotices::NoticeGone() {
    if (!notice_ || stays_ || Below().TickCount() - shownAt_ < kReplayNoticeMs) return false;
    notice_.reset();
    return true;
}

void ReplayNotices::Present() {
    NoticeGone();
    if (notice_) notice_->Draw(Below());
    Below().Present();
    if (notice_) notice_->Lift(Below());
}

void ReplayNotices::Sleep(int milliseconds) {
    Below().Sleep(milliseconds);
    if (NoticeGone()) Below().Present();
}

}  // namespace nuv
