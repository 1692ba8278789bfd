#include "console/recording/replay_seeking.h"

#include <utility>

#include "console/recording/replay_title.h"

namespace nuv {

namespace {

class MapSeeking final : public ReplayConsole::Seeking {
public:
    MapSeeking(ReplayMap map, ReplayConsole::PlaceShown show) : map_(std::move(map)), show_(std::move(show)) {}

    std::optional<std::int64_t> TargetOf(const ConsoleKeyEvent& key, std::int64_t clock) const override {
        const std::optional<SeekKey> seek = SeekKeyOf(key);
        if (!seek) return std::nullopt;
        return SeekTarget(*seek, clock, map_);
    }
    std::string PlaceText(std::int64_t clock) const override { return ReplayPlaceText(clock, map_); }
    void Show(std::int64_t clock, bool sought) override {
        if (show_) show_(clock, map_, sought);
    }

private:
    ReplayMap map_;
    ReplayConsole::PlaceShown show_;
};

}  // namespace

// Here rather than with the rest of the replay input: only a replay that seeks needs them.
void ReplayConsole::SetSeeking(std::unique_ptr<Seeking> seeking) {
    seeking_ = std::move(seeking);
    // As the replay found the screen beneath, for a game started again.
    start_.size = Below().BufferSize();
    start_.cells = Below().ReadCells({0, 0}, start_.size.columns * start_.size.rows);
    start_.cursor = Below().CursorPosition();
    start_.cursorInfo = Below().CursorInfo();
    start_.attribute = Below().TextAttribute();
    ShowPlace(false);
}

void ReplayConsole::Restart(std::int64_t target) {
    input_ = MadeInput();
    owedGameMs_ = 0;
    awaitedEnd_ = false;
    endedByViewer_ = false;
    placeShownSecond_ = -1;
    ShowState();
    ConsolePlatform& below = Below();
    below.SetBufferSize(start_.size);
    for (int row = 0; row < start_.size.rows; ++row) {
        for (int column = 0; column < start_.size.columns; ++column) {
            const ConsoleCell& cell = start_.cells[static_cast<std::size_t>(row * start_.size.columns + column)];
            below.FillCharacters({column, row}, cell.glyph, 1);
            below.FillAttributes({column, row}, cell.attribute, 1);
        }
    }
    below.SetCursorPosition(start_.cursor);
    below.SetCursorInfo(start_.cursorInfo);
    below.SetTextAttribute(start_.attribute);
    seekTo_ = target;
}

std::unique_ptr<ReplayConsole::Seeking> SeekingIn(ReplayMap map, ReplayConsole::PlaceShown show) {
    return std::make_unique<MapSeeking>(std::move(map), std::move(show));
}

}  // namespace nuv
