// A replay's state on a terminal's screen, for terminals that show no title:
// a console layer beneath the replay input, told the state by it
// (ReplayConsole::ShowStateWith). Where the window has room outside the field
// the state stands there (ShowStateLine), never over the field. Where it has
// none, a change of pace or a pause is a notice over the field that goes by
// itself a moment later, on the clock of the console beneath, and the end is
// a notice that stays; the pace the replay starts at is no news. Where the
// replay stands (its clock, the total, the moments) follows the state on its
// line, and where there is no room it is a notice after each seek. The notice
// is drawn for each Present and lifted again at once, so that the game goes
// on drawing its own cells (and reads back its own) under it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/core/field_box.h"
#include "console/core/forwarding_console.h"
#include "console/recording/replay_seek.h"

namespace nuv {

// How long, in real time, a notice of a new pace or a pause stays over the field.
inline constexpr std::uint32_t kReplayNoticeMs = 1500;

class ReplayNotices final : public ForwardingConsole {
public:
    explicit ReplayNotices(ConsolePlatform& below) : ForwardingConsole(below) {}

    // As ReplayConsole::StateShown: the state at once, then at every change.
    void Tell(int paceStep, bool paused, bool atEnd);
    // As ReplayConsole::PlaceShown: where the replay stands, and whether a seek brought it there.
    void Place(std::int64_t clock, const ReplayMap& map, bool sought);

    void Present() override;
    // A notice whose moment passes during a sleep goes then.
    void Sleep(int milliseconds) override;

private:
    // Takes down a notice whose moment has passed; true when it did.
    bool NoticeGone();
    // The state, and the place after it when there is one, as one line.
    std::string Line() const;
    void ShowNotice(bool stays);

    std::string state_;
    std::string place_;
    std::optional<FieldBox> notice_;
    std::uint32_t shownAt_ = 0;  // on the clock of the console beneath
    bool stays_ = false;
    bool told_ = false;
};

}  // namespace nuv
