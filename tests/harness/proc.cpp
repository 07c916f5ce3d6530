#include "harness/proc.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>

#include <fstream>
#include <sstream>

namespace play {
namespace {

// Does descriptor fd of the process refer to the same file as `file`?
bool same_file(const std::string& proc, long fd, const struct stat& file)
{
    struct stat seen {};
    return stat((proc + "/fd/" + std::to_string(fd)).c_str(), &seen) == 0 && seen.st_dev == file.st_dev &&
           seen.st_ino == file.st_ino;
}

bool is_poll(long number)
{
#ifdef SYS_poll
    if (number == SYS_poll) {
        return true;
    }
#endif
    return number == SYS_ppoll;
}

// A blocked system call of one of the game's threads, as far as the wait
// goes: its number, its first three arguments and what it waits for.
struct Blocked {
    long number = -1;
    unsigned long arguments[3] = {};
    Waiting waiting = Waiting::nothing;
};

// What the thread's blocked call waits for, on the game's standard input and
// output. A runtime may read through a copy of descriptor 0 (wine does), so
// any descriptor on the same file counts.
Blocked blocked_call(pid_t pid, const std::string& task, const struct stat& input, const struct stat* output)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::istringstream line(read_proc(pid, ("task/" + task + "/syscall").c_str()));
    Blocked call;
    std::string arguments[3];
    line >> call.number >> arguments[0] >> arguments[1] >> arguments[2];
    if (arguments[2].rfind("0x", 0) != 0) {
        return {};  // running, or not in a system call
    }
    for (int i = 0; i < 3; ++i) {
        call.arguments[i] = std::stoul(arguments[i], nullptr, 16);
    }
    const long fd = static_cast<long>(call.arguments[0]);
    if (call.number == SYS_read && same_file(proc, fd, input)) {
        call.waiting = Waiting::input;
    } else if (call.number == SYS_write && output != nullptr && same_file(proc, fd, *output)) {
        call.waiting = Waiting::writing;
    } else if (is_poll(call.number) && call.arguments[1] >= 1) {
        pollfd watched{};
        iovec local{&watched, sizeof watched};
        iovec remote{reinterpret_cast<void*>(call.arguments[0]), sizeof watched};
        if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(sizeof watched)) {
            return {};
        }
        if ((watched.events & POLLIN) != 0 && same_file(proc, watched.fd, input)) {
            call.waiting = Waiting::input;
        } else if ((watched.events & POLLOUT) != 0 && output != nullptr && same_file(proc, watched.fd, *output)) {
            call.waiting = Waiting::output;
        }
    }
    return call;
}

// The blocked call of the game's that waits on its standard streams: one
// that waits for input before any other.
Blocked game_wait(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat input {};
    struct stat output {};
    if (stat((proc + "/fd/0").c_str(), &input) != 0) {
        return {};
    }
    const bool has_output = stat((proc + "/fd/1").c_str(), &output) == 0;
    DIR* tasks = opendir((proc + "/task").c_str());
    if (tasks == nullptr) {
        return {};
    }
    Blocked found;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') {
            continue;
        }
        const Blocked call = blocked_call(pid, task->d_name, input, has_output ? &output : nullptr);
        if (call.waiting == Waiting::input) {
            found = call;
            break;
        }
        if (call.waiting != Waiting::nothing) {
            found = call;
        }
    }
    closedir(tasks);
    return found;
}

}  // namespace

std::string read_proc(pid_t pid, const char* what)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + what);
    std::stringstream text;
    text << file.rdbuf();
    // A process or entry that cannot be opened gives an empty string, not an error.
    return text.str();
}

long read_calls(pid_t pid)
{
    std::string io = read_proc(pid, "io");
    auto at = io.find("syscr:");
    return at == std::string::npos ? -1 : std::stol(io.substr(at + 6));
}

Waiting waiting_on(pid_t pid)
{
    return game_wait(pid).waiting;
}

Timeout input_wait_timeout(pid_t pid)
{
    const Blocked call = game_wait(pid);
    if (call.waiting != Waiting::input) {
        return Timeout::not_waiting;
    }
    if (call.number == SYS_read) {
        return Timeout::none;
    }
    // poll's timeout is an int of milliseconds, negative for none; ppoll's a
    // pointer to a timespec, null for none.
    if (call.number == SYS_ppoll) {
        return call.arguments[2] == 0 ? Timeout::none : Timeout::some;
    }
    return static_cast<int>(call.arguments[2] & 0xFFFFFFFFU) < 0 ? Timeout::none : Timeout::some;
}

}  // namespace play
