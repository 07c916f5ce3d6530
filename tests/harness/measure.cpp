/*
 * Picks the peak-memory figure out of the game's /proc status text.
 */
#include "harness/measure.h"

#include <string>

#include "harness/proc.h"

namespace play {

long peak_memory_kib(const Game& game)
{
    if (game.exited) {
        return -1;
    }
    std::string status = read_proc(game.process.get(), "status");
    auto at = status.find("VmHWM:");
    // Six is the label's length; stol skips the blanks after it and stops before the unit.
    return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

}  // namespace play
