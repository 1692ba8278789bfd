// The extra enemy steps of a tick on higher levels, drawn by lot against the level.
#pragma once

#include <array>
#include <span>

namespace nuv {

// A row runs its mover when the lot Random(level) reaches the threshold and no
// contact has happened yet; the first row that does not run ends the cascade.
struct ExtraStep {
    int threshold;
    void (*mover)();
};

extern const std::array<ExtraStep, 6> kExtraSteps;

// Draws one fresh lot per row reached, in the rows' order.
void RunExtraSteps(std::span<const ExtraStep> rows = kExtraSteps);

}  // namespace nuv
