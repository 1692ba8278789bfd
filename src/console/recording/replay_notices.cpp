#include "console/recording/replay_notices.h"

#include <string>
#include <string_view>
#include <vector>

#include "console/recording/replay_title.h"

namespace nuv {

void ReplayNotices::Tell(int paceStep, bool paused, bool atEnd) {
    const bool news = told_;
    told_ = true;
    const ReplayStage stage = atEnd ? ReplayStage::AtItsEnd : paused ? ReplayStage::Paused : ReplayStage::Playing;
    const std::string text = ReplayStateText(paceStep, stage);
    if (Below().ShowStateLine(text)) {
        notice_.reset();
        return;
    }
    if (!news && !atEnd) return;
    notice_.emplace(std::vector<std::string_view>{text});
    shownAt_ = Below().TickCount();
    stays_ = atEnd;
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
