#include "support/invariants.h"

#include <sstream>

#include "playfield/actor_style.h"
#include "playfield/game_state.h"
#include "playfield/glyphs.h"

namespace nuv::testing {

namespace {

class Report {
public:
    explicit Report(std::vector<std::string>& violations) : violations_(violations) {}

    // Positions among the parts are written as "(row, column)" only when a
    // violation is added: the soak checks every cell after every tick.
    template <typename... Parts>
    void Add(const Parts&... parts) {
        std::ostringstream text;
        (Write(text, parts), ...);
        violations_.push_back(text.str());
    }

private:
    template <typename Part>
    static void Write(std::ostream& text, const Part& part) {
        text << part;
    }
    static void Write(std::ostream& text, const Position& at) { text << '(' << at.row << ", " << at.column << ')'; }

    std::vector<std::string>& violations_;
};

// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "(" + std::to_string(...).
std::string At(const Position& at) {
    std::string text = "(";
    text += std::to_string(at.row);
    text += ", ";
    text += std::to_string(at.column);
    text += ')';
    return text;
}

bool InField(const Position& at) { return at.row >= 1 && at.row <= 24 && at.column >= 1 && at.column <= 80; }
bool InInterior(const Position& at) { return at.row >= 2 && at.row <= 23 && at.column >= 2 && at.column <= 79; }
bool InMargin(int row, int column) {
    return row == 0 || row == kGridRows - 1 || column == 0 || column == kGridColumns - 1;
}
bool Adjacent(const Position& a, const Position& b) {
    return (a.row - b.row) * (a.row - b.row) + (a.column - b.column) * (a.column - b.column) == 1;
}
bool IsBox(std::uint8_t glyph) { return ArmsOf(glyph) != 0; }

void CheckGrid(Report& report) {
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            const Cell& cell = game.playfield.At(row, column);
            const Position at = MakePosition(row, column);
            if (cell.state < Line || cell.state > SnakeBody) {
                report.Add("cell ", at, " is in state ", static_cast<int>(cell.state));
            }
            if (InMargin(row, column)) {
                if (cell.state != Claimed || cell.glyph != kMarginGlyph) report.Add("margin cell ", at, " was changed");
                continue;
            }
            if (cell.glyph == kTailMaskGlyph) report.Add("cell ", at, " still holds the tail mask");
            if ((cell.state == Line || cell.state == Trail) && !IsBox(cell.glyph)) {
                report.Add(cell.state == Line ? "line" : "trail", " cell ", at, " has glyph ",
                           static_cast<int>(cell.glyph), ", no box piece");
            }
            if (cell.state == Free && cell.glyph != kBlankGlyph) {
                report.Add("free cell ", at, " has glyph ", static_cast<int>(cell.glyph));
            }
            if (cell.state == Trail && !game.drawing) report.Add("trail cell ", at, " while not drawing");
        }
    }
}

void CheckTrail(Report& report) {
    if (game.trailZombieActive && !game.drawing) report.Add("trail zombie on the field without an open trail");
    if (!game.drawing) return;
    if (!game.leaveRequested) report.Add("drawing without leaveRequested");
    if (!InField(game.trailStart) || game.playfield[game.trailStart].state != Trail) {
        report.Add("trailStart ", At(game.trailStart), " is not a trail cell");
    }
    if (InField(game.playerPrev) && game.playfield[game.playerPrev].state != Trail) {
        report.Add("playerPrev ", At(game.playerPrev), " is not a trail cell while drawing");
    }
}

void CheckActors(Report& report) {
    struct Actor {
        const char* name;
        Position at;
        bool present;
    };
    const Actor actors[] = {
        {"player", game.player, true},       {"zombie 1", game.zombie1, true},
        {"zombie 2", game.zombie2, true}, {"trail zombie", game.trailZombie, game.trailZombieActive},
        {"snake tail", game.snakeTail, true},
    };
    for (const Actor& actor : actors) {
        if (actor.present && !InField(actor.at)) report.Add(actor.name, " at ", At(actor.at), " is off the field");
    }
    if (!InInterior(game.snakeHead)) {
        report.Add("snake head at ", At(game.snakeHead), " is outside the interior");
    } else {
        const CellState under = game.playfield[game.snakeHead].state;
        if (under != Free && under != Trail && under != SnakeBody) {
            report.Add("snake head at ", At(game.snakeHead), " stands on state ", static_cast<int>(under));
        }
    }
    if (!InField(game.player)) return;

    const CellState under = game.playfield[game.player].state;
    if (!game.drawing && under != Line)
        report.Add("player at ", At(game.player), " is off the line while not drawing");
    if (game.drawing && under != Free && under != SnakeBody) {
        report.Add("player at ", At(game.player), " stands on state ", static_cast<int>(under), " while drawing");
    }
    if (!Adjacent(game.player, game.playerPrev)) {
        report.Add("playerPrev ", At(game.playerPrev), " is not next to the player at ", At(game.player));
    }
    const Position& dir = game.playerDir;
    if (dir.row * dir.row + dir.column * dir.column != 1) report.Add("playerDir ", At(dir), " is not a step");
    if (game.playerHand != 0 && game.playerHand != 1) report.Add("playerHand is ", game.playerHand);
    if (game.drawing && game.trailStartHand != 0 && game.trailStartHand != 1) {
        report.Add("trailStartHand is ", game.trailStartHand);
    }
}

void CheckCount(Report& report) {
    int counted = 0;
    for (int row = 2; row <= 23; ++row) {
        for (int column = 2; column <= 79; ++column) {
            const CellState state = game.playfield.At(row, column).state;
            counted += state == Line || state == Claimed;
        }
    }
    const bool openFromInterior = game.drawing && InInterior(game.trailStart);
    const int expected = counted + (openFromInterior ? 1 : 0);
    if (game.covered != expected) {
        report.Add("covered is ", game.covered, " but ", counted, " interior cells are Line or Claimed",
                   openFromInterior ? " (plus the open trail's interior start)" : "");
    }
}

void CheckRanges(Report& report) {
    if (game.level < 1) report.Add("level is ", game.level);
    if (game.lives < 0 || game.lives > 3) report.Add("lives is ", game.lives);
    if (game.score < 0) report.Add("score is ", game.score);
    if (game.covered < 0 || game.covered >= kLevelQuota) report.Add("covered is ", game.covered);
    if (game.snakeLength > 39) report.Add("snakeLength is ", game.snakeLength);
}

bool ActorStandsOn(const Position& at) {
    return SamePosition(at, game.player) || SamePosition(at, game.zombie1) ||
           SamePosition(at, game.zombie2) || SamePosition(at, game.snakeHead) ||
           (game.trailZombieActive && SamePosition(at, game.trailZombie));
}

void CheckScreen(const ScreenBuffer& screen, Report& report) {
    for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const Position at = MakePosition(row, column);
            if (ActorStandsOn(at)) continue;
            const Cell& cell = game.playfield[at];
            const std::uint8_t shown = screen.CellAt(column - 1, row - 1).glyph;
            const bool claimedBlank = cell.state == Claimed && cell.glyph == kBlankGlyph;
            const bool fits = claimedBlank ? (shown == FillStyle.glyph || shown == kBlankGlyph) : shown == cell.glyph;
            if (!fits) {
                report.Add("screen shows ", static_cast<int>(shown), " at ", At(at), " where the grid holds ",
                           static_cast<int>(cell.glyph), " in state ", static_cast<int>(cell.state));
            }
        }
    }

    const std::string status = screen.RowGlyphs(24);
    const std::size_t label = status.find("Lives");
    if (label == std::string::npos) {
        report.Add("the status line shows no lives");
        return;
    }
    int markers = 0;
    for (std::size_t i = label; i < status.size(); ++i) markers += status[i] == static_cast<char>(PlayerStyle.glyph);
    const int expected = game.lives > 0 ? game.lives : 1;
    if (markers != expected) report.Add("the status line shows ", markers, " lives, expected ", expected);
}

}  // namespace

std::vector<std::string> CheckInvariants(const ScreenBuffer& screen) {
    std::vector<std::string> violations;
    Report report(violations);
    CheckGrid(report);
    CheckTrail(report);
    CheckActors(report);
    CheckCount(report);
    CheckRanges(report);
    CheckScreen(screen, report);
    return violations;
}

::testing::AssertionResult InvariantsHold(const ScreenBuffer& screen) {
    const std::vector<std::string> violations = CheckInvariants(screen);
    if (violations.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (const std::string& violation : violations) failure << violation << '\n';
    return failure;
}

}  // namespace nuv::testing
