/*
 * Reads the game's state out of /proc as text and works out whether one of its threads is blocked
 * on standard input or output. waiting_on takes each thread's current system call with its first
 * two arguments, and same_file matches the descriptor found there against descriptor 0 or 1 by
 * device and inode. Nothing is kept between calls, so an answer holds only for the moment it was
 * read.
 */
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

// A runtime may read through a copy of descriptor 0 (wine does), so any
// descriptor on the same file counts.
Waiting waiting_on(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat input {};
    struct stat output {};
    if (stat((proc + "/fd/0").c_str(), &input) != 0) {
        return Waiting::nothing;
    }
    const bool has_output = stat((proc + "/fd/1").c_str(), &output) == 0;
    DIR* tasks = opendir((proc + "/task").c_str());
    if (tasks == nullptr) {
        return Waiting::nothing;
    }
    Waiting waiting = Waiting::nothing;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') {
            continue;
        }
        std::istringstream call(read_proc(pid, ("task/" + std::string(task->d_name) + "/syscall").c_str()));
        long number = -1;
        std::string first;
        std::string second;
        call >> number >> first >> second;
        // The word "running" does not parse as a number, which leaves first empty. A call number
        // of -1 gets past this test but matches no call below.
        if (first.rfind("0x", 0) != 0) {
            continue;  // running, or not in a system call
        }
        const unsigned long argument = std::stoul(first, nullptr, 16);
        if (number == SYS_read && same_file(proc, static_cast<long>(argument), input)) {
            waiting = Waiting::input;
            break;
        }
        bool polling = number == SYS_ppoll;
#ifdef SYS_poll
        polling = polling || number == SYS_poll;
#endif
        if (polling && std::stoul(second, nullptr, 16) >= 1) {
            pollfd watched{};
            iovec local{&watched, sizeof watched};
            iovec remote{reinterpret_cast<void*>(argument), sizeof watched};
            // The pollfd array lies in the game's memory, so its first entry has to be copied over
            // from there.
            if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(sizeof watched)) {
                continue;
            }
            if ((watched.events & POLLIN) != 0 && same_file(proc, watched.fd, input)) {
                waiting = Waiting::input;
                break;
            }
            if ((watched.events & POLLOUT) != 0 && has_output && same_file(proc, watched.fd, output)) {
                // The search goes on from here, because another thread may be waiting for input,
                // which takes precedence.
                waiting = Waiting::output;
            }
        }
    }
    closedir(tasks);
    return waiting;
}

}  // namespace play
