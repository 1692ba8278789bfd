// What a contact costs: a life, the open trail, and the player back where it began.
#pragma once

namespace nuv {

void LoseLife();

}  // namespace nuv
