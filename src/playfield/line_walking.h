// The four stepping rules of everything that moves along lines. A walker is its
// cell and the cell it came from; both are updated by every call.
#pragma once

#include "base/position.h"

namespace nuv {

void FollowLeft(Position& pos, Position& prev);
void FollowRight(Position& pos, Position& prev);
// Straight across a crossing (BoxVH); on any other glyph the plain rule.
void FollowLeftThrough(Position& pos, Position& prev);
void FollowRightThrough(Position& pos, Position& prev);

}  // namespace nuv
