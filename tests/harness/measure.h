// What the running game costs, as the kernel counts it.
#pragma once

#include "harness/game.h"

namespace play {

// CPU time the game has used so far, in nanoseconds, and the number of
// times it has been given the CPU.
struct CpuUse {
    long long nanoseconds = -1;
    long long timeslices = -1;
};
CpuUse cpu_use(const Game& game);

// Peak resident memory of the running game so far, in KiB (-1 once it has
// exited: the kernel's figure for an exited child also counts our own memory).
long peak_memory_kib(const Game& game);

}  // namespace play
