// How often the game took each of its mended rules: the places where a rule
// followed to the letter would damage the grid or never end, or where the
// rules say nothing, and the game does something sound instead. Each counter
// is kept by the state of the cell it fired on, so that a mend firing on a
// cell where the plain rule would have done no harm shows up at once.
//
// The game only adds to the counts, on paths that are rare by nature; nothing
// in the game reads them. The soak prints them after its runs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "playfield/playfield.h"

namespace nuv {

inline constexpr int kCellStateCount = RimTrail + 1;

// One counter per cell state.
struct CountsByState {
    std::array<std::uint64_t, kCellStateCount> counts{};

    void Add(CellState state) { ++counts[static_cast<std::size_t>(state)]; }
    std::uint64_t Total() const {
        std::uint64_t total = 0;
        for (const std::uint64_t count : counts) total += count;
        return total;
    }
};

struct MendCounts {
    // The snake's tail.
    CountsByState tailOntoFreeAsWritten;  // not a mend: the tail left the body for a free cell, as the rule says
    CountsByState tailProbeNotTaken;      // the probed cell pointed back but lies on the field's own cells
    CountsByState tailMoveRefused;        // the move led onto the field's own cells: the tail stays
    CountsByState tailTrimSpared;         // the tail rested on the field's own cells: the trim left the cell
    CountsByState tailGlyphUnread;        // a trim on the head's cell relied on a tail glyph not read this step
    CountsByState reversalFromOffBody;    // not a mend: a reversal took a tail that rests off the body
    // The capture.
    CountsByState captureNoCellAboveHead;     // no line or trail above the head up to the margin
    CountsByState captureStartByOtherArms;    // the cell above the head has an arm down; its others lead on
    CountsByState captureNoStartDirection;    // ... and no other arm leads on
    CountsByState captureEndsSideBySide;      // a trail around the snake with neighbouring ends
    CountsByState captureWalkStepLimit;       // a walk went round for ever and was stopped
    CountsByState captureRimWalkRefused;      // the walk around the captured region did not close up
    CountsByState captureClosedWithoutClaim;  // the fallback: trail into line, nothing claimed
    // A walk of the capture kept to what it walks where the right-hand rule led
    // off it, by the state of the cell the rule led onto.
    CountsByState captureSnakeSideTrailKept;  // along the trail to the line around the snake's side
    CountsByState captureSnakeSideLineKept;   // along the line around the snake's side
    CountsByState captureRimLineKept;         // across the near end and along the captured region's line
    CountsByState captureRimTrailKept;        // along the trail that bounds the captured region
    CountsByState captureRetireKept;          // retiring the old line
    CountsByState captureTrailIntoLineKept;   // turning the trail into line
    // The zombies' relocation above the snake.
    CountsByState relocationNoCellAboveHead;   // no line or trail above the head up to row 1
    CountsByState relocationTrailWalkStuck;    // a step along the open trail stayed on its cell
    CountsByState relocationTrailWalkEndless;  // the walk along the open trail went round for ever
    CountsByState relocationTrailWalkKept;     // the walk along the open trail kept to it, by the cell it refused
    // The trail zombie's run.
    CountsByState trailZombieKept;  // its rule led into the snake's body: it kept to the trail
    // The erasing walk after a lost life.
    CountsByState eraseWalkKept;       // the walk back along the trail kept to it, by the cell it refused
    CountsByState eraseWalkLeftTrail;  // the walk back along the trail stood on a cell off the trail
    CountsByState eraseSweptCells;     // trail cells the walk did not reach, erased by the sweep
};

// One set per thread, as the game state is.
extern constinit thread_local MendCounts mendCounts;

struct MendCounter {
    std::string_view name;
    CountsByState MendCounts::*counter;
};

// Every counter with the name the soak prints for it.
inline constexpr MendCounter kMendCounters[] = {
    {"snake tail onto a free cell (as written)", &MendCounts::tailOntoFreeAsWritten},
    {"snake tail: probed cell on the field not taken", &MendCounts::tailProbeNotTaken},
    {"snake tail: move onto the field refused", &MendCounts::tailMoveRefused},
    {"snake tail: trim spared a cell of the field", &MendCounts::tailTrimSpared},
    {"snake tail: trim with an unread tail glyph", &MendCounts::tailGlyphUnread},
    {"snake reversal from a tail off the body (as written)", &MendCounts::reversalFromOffBody},
    {"capture: no line or trail above the head", &MendCounts::captureNoCellAboveHead},
    {"capture: cell above the head led by its other arms", &MendCounts::captureStartByOtherArms},
    {"capture: cell above the head without a direction", &MendCounts::captureNoStartDirection},
    {"capture: snake shut in by neighbouring ends", &MendCounts::captureEndsSideBySide},
    {"capture: walk stopped at its step limit", &MendCounts::captureWalkStepLimit},
    {"capture: rim walk did not close up", &MendCounts::captureRimWalkRefused},
    {"capture: trail closed without claiming", &MendCounts::captureClosedWithoutClaim},
    {"capture: snake's side, trail walk kept to the trail", &MendCounts::captureSnakeSideTrailKept},
    {"capture: snake's side, line walk kept to the line", &MendCounts::captureSnakeSideLineKept},
    {"capture: captured rim, line walk kept to the line", &MendCounts::captureRimLineKept},
    {"capture: captured rim, trail walk kept to the trail", &MendCounts::captureRimTrailKept},
    {"capture: retiring walk kept to the old line", &MendCounts::captureRetireKept},
    {"capture: trail-into-line walk kept to the trail", &MendCounts::captureTrailIntoLineKept},
    {"zombie relocation: no line or trail above the head", &MendCounts::relocationNoCellAboveHead},
    {"zombie relocation: trail walk stayed on its cell", &MendCounts::relocationTrailWalkStuck},
    {"zombie relocation: trail walk without end", &MendCounts::relocationTrailWalkEndless},
    {"zombie relocation: trail walk kept to the trail", &MendCounts::relocationTrailWalkKept},
    {"trail zombie: kept to the trail", &MendCounts::trailZombieKept},
    {"lost life: erasing walk kept to the trail", &MendCounts::eraseWalkKept},
    {"lost life: erasing walk left the trail", &MendCounts::eraseWalkLeftTrail},
    {"lost life: trail cells erased by the sweep", &MendCounts::eraseSweptCells},
};

}  // namespace nuv
