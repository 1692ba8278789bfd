// Seeking turned on for a replay: the recording's map, the seek keys'
// targets in it, the seek itself and the game started again for one back,
// and the place told to the front end. Apart from the rest of the replay
// input and reached only through SetSeeking, so that a front end that never
// seeks (the page, for now) links none of it.
#include <utility>

#include "console/recording/replay_console.h"
#include "console/recording/replay_seek.h"
#include "console/recording/replay_title.h"

namespace nuv {

class ReplayConsole::MapSeeking final : public ReplayConsole::Seeking {
public:
    MapSeeking(ReplayConsole& replay, ReplayMap map, PlaceShown show)
        : replay_(replay), map_(std::move(map)), show_(std::move(show)) {
        // As the replay found the screen beneath, for a game started again.
        ConsolePlatform& below = replay_.Below();
        start_.size = below.BufferSize();
        start_.cells = below.ReadCells({0, 0}, start_.size.columns * start_.size.rows);
        start_.cursor = below.CursorPosition();
        start_.cursorInfo = below.CursorInfo();
        start_.attribute = below.TextAttribute();
    }

    void Moved(bool jumped) override {
        if (replay_.seekTo_) {
            // Until the clock passes the target nothing is shown and no time is waited.
            if (replay_.Clock() <= *replay_.seekTo_) return;
            EndSeek();
        }
        if (jumped) replay_.Wait(kReplayWaitShownMs);
        if (replay_.Clock() / 1000 != placeShownSecond_) ShowPlace(false);
    }

    void EndSeek() override {
        replay_.seekTo_.reset();
        replay_.owedGameMs_ = 0;
        ShowPlace(true);
        replay_.Below().Present();
    }

    bool Steered(const ConsoleKeyEvent& key) override {
        const std::optional<std::int64_t> target = TargetOf(key);
        if (target) replay_.SeekTo(*target);
        return target.has_value();
    }

    bool KeepsEnd(const ConsoleKeyEvent& key) override {
        const std::optional<std::int64_t> target = TargetOf(key);
        if (target && *target < replay_.Clock()) throw ReplayRestart{*target};
        return target.has_value();
    }

    std::string Title(ReplayStage stage) const override {
        return ReplayTitle(replay_.gameTitle_, replay_.paceStep_, stage, ReplayPlaceText(replay_.Clock(), map_));
    }

    void ShowPlace(bool sought) {
        placeShownSecond_ = replay_.Clock() / 1000;
        replay_.ShowTitle(replay_.awaitedEnd_ ? ReplayStage::AtItsEnd
                          : replay_.paused_   ? ReplayStage::Paused
                                              : ReplayStage::Playing);
        if (show_) show_(replay_.Clock(), map_, sought);
    }

    void Restart(std::int64_t target) {
        ReplayConsole& replay = replay_;
        replay.input_ = replay.MadeInput();
        replay.owedGameMs_ = 0;
        replay.awaitedEnd_ = false;
        replay.endedByViewer_ = false;
        placeShownSecond_ = -1;
        replay.ShowState();
        ConsolePlatform& below = replay.Below();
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
        replay.seekTo_ = target;
    }

private:
    // A seek key's target, from the target of a seek already asked for: keys
    // pressed in a row add up, two Rights go 20 s on.
    std::optional<std::int64_t> TargetOf(const ConsoleKeyEvent& key) const {
        const std::optional<SeekKey> seek = SeekKeyOf(key);
        if (!seek) return std::nullopt;
        return SeekTarget(*seek, replay_.seekTo_.value_or(replay_.Clock()), map_);
    }

    // What the screen beneath looked like before the game drew on it, put
    // back for a game started again.
    struct StartScreen {
        ConsoleSize size;
        std::vector<ConsoleCell> cells;
        ConsoleCursor cursor;
        ConsoleCursorInfo cursorInfo;
        std::uint16_t attribute = 7;
    };

    ReplayConsole& replay_;
    ReplayMap map_;
    PlaceShown show_;
    StartScreen start_;
    std::int64_t placeShownSecond_ = -1;
};

void ReplayConsole::SetSeeking(ReplayMap map, PlaceShown show) {
    auto seeking = std::make_unique<MapSeeking>(*this, std::move(map), std::move(show));
    MapSeeking& shown = *seeking;
    seeking_ = std::move(seeking);
    shown.ShowPlace(false);
}

void ReplayConsole::SeekTo(std::int64_t target) {
    if (target < input_.Clock()) throw ReplayRestart{target};
    seekTo_ = target;
}

void ReplayConsole::Restart(std::int64_t target) { static_cast<MapSeeking&>(*seeking_).Restart(target); }

}  // namespace nuv
