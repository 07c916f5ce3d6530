// What /proc tells of the running game: what it sleeps waiting for, and how
// often it has read. Only a task that is blocked reports its system call.
#pragma once

#include <sys/types.h>

#include <string>

namespace play {

// The content of /proc/PID/WHAT.
std::string read_proc(pid_t pid, const char* what);

// The number of read system calls the process has made so far, or -1.
long read_calls(pid_t pid);

// What the game is asleep waiting for.
enum class Waiting { nothing, input, output };

// Is a thread of the game asleep in read() on its standard input, or in
// poll() for its input or its output?
Waiting waiting_on(pid_t pid);

}  // namespace play
