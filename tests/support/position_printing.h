// Lets test failures show a Position as (row, column) rather than raw bytes.
#pragma once

#include <ostream>

#include "base/position.h"

namespace nuv {

inline void PrintTo(const Position& at, std::ostream* out) { *out << '(' << at.row << ", " << at.column << ')'; }

}  // namespace nuv
