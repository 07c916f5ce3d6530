// What the running game costs, as the kernel counts it.
#pragma once

#include "harness/game.h"

namespace play {

// Peak resident memory of the running game so far, in KiB (-1 once it has
// exited: the kernel's figure for an exited child also counts our own memory).
long peak_memory_kib(const Game& game);

}  // namespace play
