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

// What the game is asleep waiting for: its input (in read() or poll()), its
// output in poll() (as it sleeps on a descriptor that would block), or a
// write() to its output that blocks until a reader takes bytes.
enum class Waiting { nothing, input, output, writing };

// What a thread of the game is asleep waiting for on its standard input
// and output, if anything.
Waiting waiting_on(pid_t pid);

// Whether the wait for input that waiting_on sees may end by itself: a read,
// a poll with a negative timeout and a ppoll with none wait for input alone.
enum class Timeout { none, some, not_waiting };
Timeout input_wait_timeout(pid_t pid);

}  // namespace play
