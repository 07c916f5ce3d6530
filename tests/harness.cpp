#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace play {
namespace {

using Clock = std::chrono::steady_clock;
// How long one settle may wait before it records a failure and kills the game.
constexpr auto step_limit = std::chrono::seconds(30);

const char* test_game()
{
    const char* command = std::getenv("VARNESHIKA_TEST_GAME");
    // An empty variable counts as unset, and start then runs VARNESHIKA_PROGRAM.
    return command != nullptr && command[0] != '\0' ? command : nullptr;
}

bool crlf_line_ends()
{
    const char* ends = std::getenv("VARNESHIKA_TEST_LINE_ENDS");
    return ends != nullptr && std::string_view(ends) == "crlf";
}

void set_nonblocking(int fd)
{
    // O_NONBLOCK belongs to the open file description, so it also holds for descriptors duplicated
    // from this one or inherited by the game.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is there without blocking; returns false once the far end is closed.
bool drain(int fd, std::string& into)
{
    if (fd < 0) {
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // 0: end of file; EIO: the terminal's last holder has gone.
            return n < 0 && errno == EAGAIN;
        }
    }
}

// Reads until the far end is closed.
void drain_to_end(int fd, std::string& into)
{
    // True from drain means only that nothing more is there yet. The poll, at most 100 ms, keeps
    // the loop from spinning until the last writer closes.
    while (drain(fd, into)) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 100);
    }
}

// A process or entry that is gone gives an empty string, not an error.
std::string read_proc(pid_t pid, const char* what)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + what);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The kernel's count of the process's read calls so far. A rise tells settle that the game has
// read since input was given; -1 means that there is no figure.
long read_calls(pid_t pid)
{
    std::string io = read_proc(pid, "io");
    auto at = io.find("syscr:");
    return at == std::string::npos ? -1 : std::stol(io.substr(at + 6));
}

// What the game is asleep waiting for, seen in /proc.
enum class Waiting { nothing, input, output };

// Does descriptor fd of the process refer to the same file as `file`?
bool same_file(const std::string& proc, long fd, const struct stat& file)
{
    // Device and inode identify the file itself, so descriptors with different numbers match if
    // they lead to the same pipe or terminal.
    struct stat seen {};
    return stat((proc + "/fd/" + std::to_string(fd)).c_str(), &seen) == 0 && seen.st_dev == file.st_dev &&
           seen.st_ino == file.st_ino;
}

// Is a thread of the game asleep in read() on its standard input, or in
// poll() for its input or its output? Only a blocked task reports its system
// call. A runtime may read through a copy of descriptor 0 (wine does), so any
// descriptor on the same file counts.
Waiting waiting_on(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat input {};
    struct stat output {};
    // Without a descriptor 0 no wait can be recognised, so settle then ends only by the game's
    // exit or the time limit.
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
        // For a blocked task this file holds the call's number and then its arguments in hex: on
        // x86-64, "0 0x0 ..." is a read from descriptor 0. For a running task it holds a word, the
        // number fails to parse and `first` stays empty.
        std::istringstream call(read_proc(pid, ("task/" + std::string(task->d_name) + "/syscall").c_str()));
        long number = -1;
        std::string first;
        std::string second;
        call >> number >> first >> second;
        if (first.rfind("0x", 0) != 0) {
            continue;  // running, or not in a system call
        }
        // For read this is the descriptor; for poll and ppoll it is the address of the pollfd
        // array in the game's memory.
        const unsigned long argument = std::stoul(first, nullptr, 16);
        if (number == SYS_read && same_file(proc, static_cast<long>(argument), input)) {
            waiting = Waiting::input;
            break;
        }
        bool polling = number == SYS_ppoll;
#ifdef SYS_poll
        polling = polling || number == SYS_poll;
#endif
        // The second argument is the number of pollfd entries. Only the first entry is looked at,
        // so there must be at least one.
        if (polling && std::stoul(second, nullptr, 16) >= 1) {
            pollfd watched{};
            iovec local{&watched, sizeof watched};
            iovec remote{reinterpret_cast<void*>(argument), sizeof watched};
            // The array lies in another process and has to be copied out. If that fails, for
            // instance because the game has just gone, the task is skipped.
            if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(sizeof watched)) {
                continue;
            }
            if ((watched.events & POLLIN) != 0 && same_file(proc, watched.fd, input)) {
                waiting = Waiting::input;
                break;
            }
            if ((watched.events & POLLOUT) != 0 && has_output && same_file(proc, watched.fd, output)) {
                // No break here, unlike for input: another task may still be waiting for input,
                // and that takes precedence.
                waiting = Waiting::output;
            }
        }
    }
    closedir(tasks);
    return waiting;
}

bool reap(Game& game, int flags)
{
    // A process can be waited for only once, and its pid may be reused afterwards, so the status
    // is kept and waitpid is not called again. With WNOHANG waitpid returns 0 while the game runs;
    // with flags 0 it blocks until the exit.
    if (game.exited) {
        return true;
    }
    int status = 0;
    pid_t r = waitpid(game.pid, &status, flags);
    if (r == game.pid) {
        game.exited = true;
        game.status = status;
        // Our copies of its descriptions would keep its streams from ending.
        for (auto [watched, flags_at_exit] : {std::pair{&game.watched_input, &game.input_flags_at_exit},
                                              std::pair{&game.watched_output, &game.output_flags_at_exit}}) {
            // A stream that is not watched has -1 here.
            if (*watched >= 0) {
                *flags_at_exit = fcntl(*watched, F_GETFL);
                close(*watched);
                *watched = -1;
            }
        }
    }
    return game.exited;
}

void collect(Game& game)
{
    // Until the delay the test asked for has passed, output stays in the pipe, so that a full pipe
    // stays full. Error output is read without delay.
    if (Clock::now() >= game.read_output_from) {
        drain(game.output, game.pending_output);
    }
    drain(game.errors, game.error_output);
}

// Waits until the game is waiting for more input (or, if `output_counts`,
// for its output to drain) or has exited. `reads_before` is the read count
// before input was given, or -1.
void settle(Game& game, long reads_before, bool output_counts = true)
{
    const auto deadline = Clock::now() + step_limit;
    for (;;) {
        collect(game);
        if (reap(game, WNOHANG)) {
            // Everything it wrote is in the pipes now: read to their end.
            drain_to_end(game.output, game.pending_output);
            drain_to_end(game.errors, game.error_output);
            return;
        }
        // A reader that was just woken may still look blocked, so a fresh
        // read must have happened since the input was given.
        int unread = 0;
        // On a pipe no byte may be left unread either, so a game halfway through a long input does
        // not count as settled. A terminal, or an input already closed on this side, skips that
        // check.
        bool consumed = (reads_before < 0 || read_calls(game.pid) > reads_before) &&
                        (game.terminal || game.input < 0 || (ioctl(game.input, FIONREAD, &unread) == 0 && unread == 0));
        const Waiting waiting = consumed ? waiting_on(game.pid) : Waiting::nothing;
        // With `output_counts` false, a game blocked on its output is not settled: the loop goes
        // on collecting, which makes room, until the game waits for input.
        if (waiting == Waiting::input || (output_counts && waiting == Waiting::output)) {
            collect(game);
            if (game.terminal) {
                // A terminal hands output over asynchronously; give it a moment.
                pollfd p{game.output, POLLIN, 0};
                // The 50 ms start anew after each piece, so reading stops at the first such pause
                // or when the far end closes.
                while (poll(&p, 1, 50) > 0 && drain(game.output, game.pending_output)) {
                }
            }
            return;
        }
        if (Clock::now() > deadline) {
            ADD_FAILURE() << "the game neither waited for input nor exited within "
                          << std::chrono::duration_cast<std::chrono::seconds>(step_limit).count() << " s";
            kill(game.pid, SIGKILL);
            // This blocking reap sets `exited`, so later calls of feed write nothing and later
            // calls of settle return without waiting for the game.
            reap(game, 0);
            return;
        }
        pollfd fds[2] = {{game.output, POLLIN, 0}, {game.errors, POLLIN, 0}};
        // Output ends this sleep early, but a change in /proc does not, so it lasts 1 ms at most
        // before the state is looked at again.
        poll(fds, 2, 1);
    }
}

// Writes all bytes, reading output meanwhile so that neither side stalls.
void feed(Game& game, std::string_view bytes)
{
    while (!bytes.empty() && !game.exited) {
        ssize_t n = write(game.input, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // The broken pipe shows up as an error of write, not as a signal, because start
            // ignores SIGPIPE in this process.
            return;  // the game has closed its input
        }
        // The input is full for now. The game may itself be blocked on a full output, so reading
        // that lets it get back to its input.
        collect(game);
        reap(game, WNOHANG);
        pollfd fds[3] = {{game.input, POLLOUT, 0}, {game.output, POLLIN, 0}, {game.errors, POLLIN, 0}};
        poll(fds, 3, 10);
    }
}

std::vector<std::string> child_environment(const Options& options)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        // The test's own locale settings are dropped, so the game sees only those that
        // `options.environment` gives it.
        if (entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LC_CTYPE=", 0) == 0 || entry.rfind("LANG=", 0) == 0) {
            continue;
        }
        env.emplace_back(entry);
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    return env;
}

std::string convert(std::string_view text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
    }
    // Four bytes for each byte given is ample: half-width katakana, for example, grow from one
    // byte in CP932 to three in UTF-8.
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* o = out.data();
    size_t out_left = out.size();
    size_t r = iconv(cd, &in, &in_left, &o, &out_left);
    // Closed before the result is checked, so that the converter is released on the throwing path
    // too.
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) {
        throw std::runtime_error(std::string("text does not convert from ") + from + " to " + to);
    }
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace

Game::Game(Game&& other) noexcept
    : pid(other.pid), input(other.input), output(other.output), errors(other.errors), terminal(other.terminal),
      pending_output(std::move(other.pending_output)), error_output(std::move(other.error_output)),
      exited(other.exited), status(other.status), prefilled(other.prefilled), read_output_from(other.read_output_from),
      watched_input(other.watched_input), watched_output(other.watched_output),
      input_flags_at_exit(other.input_flags_at_exit), output_flags_at_exit(other.output_flags_at_exit)
{
    // The old object gives up the process and the descriptors; otherwise its destructor would kill
    // the game and close descriptors that the new object now owns.
    other.pid = -1;
    other.input = other.output = other.errors = other.watched_input = other.watched_output = -1;
}

Game::~Game()
{
    // A game still running, as after a failed assertion, is killed and waited for, so that no
    // process is left behind. One that has exited was already reaped.
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // On a terminal, input and output are the same descriptor, which must be closed only once.
    for (int fd : {input, output == input ? -1 : output, errors, watched_input, watched_output}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

// Sets up the streams, forks, executes the program and settles, so the returned game has exited or
// is waiting, with what was read of its first output in `pending_output`. Throws if a pipe, the
// terminal or the fork fails.
Game start(const Options& options)
{
    // Writing to a game that has gone must give an error, not end the test process.
    signal(SIGPIPE, SIG_IGN);
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int master = -1;
    int slave = -1;
    if (pipe(err) != 0) {
        throw std::runtime_error("pipe");
    }
    if (options.terminal) {
        struct winsize size {};
        size.ws_row = 50;
        size.ws_col = 100;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
            throw std::runtime_error("openpty");
        }
    } else {
        if (options.input == Input::pipe && pipe(in) != 0) {
            throw std::runtime_error("pipe");
        }
        if ((options.output == Output::pipe || options.output == Output::broken_pipe) && pipe(out) != 0) {
            throw std::runtime_error("pipe");
        }
        if (options.output == Output::broken_pipe) {
            // With its only reading end closed before the game starts, every write to this pipe
            // fails.
            close(out[0]);
            out[0] = -1;
        }
    }
    // The game's own sides: the slave of a terminal, or its ends of the pipes.
    const int game_input = options.terminal ? slave : in[0];
    const int game_output = options.terminal ? slave : out[1];
    // Done before the fork, on the description that the game inherits. A terminal's slave serves
    // as both input and output, so there either option makes both non-blocking.
    if (options.nonblocking_input && game_input >= 0) {
        set_nonblocking(game_input);
    }
    if (options.nonblocking_output && game_output >= 0) {
        set_nonblocking(game_output);
    }
    std::size_t prefilled = 0;
    if (options.full_output && !options.terminal && out[1] >= 0) {
        const int flags = fcntl(out[1], F_GETFL);
        // Non-blocking only while it is filled, so that the write that finds no room returns
        // instead of hanging. A pipe of 64 KiB takes sixteen writes, and `prefilled` becomes
        // 65536. The saved flags then go back, leaving the mode that the options chose.
        set_nonblocking(out[1]);
        const std::string filler(4096, 'F');
        for (ssize_t n; (n = write(out[1], filler.data(), filler.size())) > 0;) {
            prefilled += static_cast<std::size_t>(n);
        }
        fcntl(out[1], F_SETFL, flags);
    }

    std::vector<std::string> env = child_environment(options);
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args;
    if (const char* command = test_game()) {
        // Split at white space, with no quoting: "wine game.exe" gives the program "wine" and the
        // argument "game.exe". The arguments from the options follow.
        std::istringstream words(command);
        for (std::string word; words >> word;) {
            args.push_back(word);
        }
    } else {
        args.emplace_back(VARNESHIKA_PROGRAM);
    }
    const std::string program = args.front();
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    // Pointers are taken only after the last insertion, since a growing vector moves its strings
    // and could leave the pointers dangling.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork");
    }
    if (pid == 0) {
        dup2(err[1], 2);
        if (options.terminal) {
            // Only a session leader without a controlling terminal can take one, so setsid has to
            // come before TIOCSCTTY.
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(slave, 1);
        } else {
            switch (options.input) {
            case Input::pipe:
                dup2(in[0], 0);
                break;
            case Input::dev_null:
                dup2(open("/dev/null", O_RDONLY), 0);
                break;
            case Input::closed:
                close(0);
                break;
            case Input::directory:
                // A directory can be opened for reading, but reading from it fails with EISDIR.
                dup2(open("/", O_RDONLY | O_DIRECTORY), 0);
                break;
            }
            switch (options.output) {
            case Output::pipe:
            case Output::broken_pipe:
                dup2(out[1], 1);
                break;
            case Output::dev_full:
                // Writes to /dev/full fail with ENOSPC, as on a full disk.
                dup2(open("/dev/full", O_WRONLY), 1);
                break;
            case Output::closed:
                close(1);
                break;
            }
        }
        // The child also holds copies of the test's pipe ends. With the writing end of its own
        // input still open, the game would never see that input end.
        for (int fd = 3; fd < 1024; ++fd) {
            close(fd);
        }
        // An ignored signal stays ignored across exec, so the default has to be restored here.
        signal(SIGPIPE, SIG_DFL);  // the game must protect itself
        execvpe(program.c_str(), argv.data(), envp.data());
        // Reached only if the program could not be executed. Unlike exit, _exit runs none of the
        // exit handlers copied from the test process.
        _exit(127);
    }

    Game game;
    game.pid = pid;
    game.terminal = options.terminal;
    game.prefilled = prefilled;
    game.read_output_from = Clock::now() + std::chrono::milliseconds(options.output_read_delay_ms);
    if (options.watch_flags) {
        // A duplicate shares the description's flags, so they can still be read after the game has
        // closed its own descriptors.
        game.watched_input = game_input >= 0 ? dup(game_input) : -1;
        game.watched_output = game_output >= 0 ? dup(game_output) : -1;
    }
    // Unless the test closes its copies of the game's ends, reading would never reach the end of
    // file that drain_to_end waits for.
    close(err[1]);
    game.errors = err[0];
    if (options.terminal) {
        close(slave);
        game.input = master;
        game.output = master;
    } else {
        if (in[0] >= 0) {
            close(in[0]);
            game.input = in[1];
        }
        if (out[1] >= 0) {
            close(out[1]);
        }
        game.output = out[0];
    }
    for (int fd : {game.input, game.output, game.errors}) {
        if (fd >= 0) {
            set_nonblocking(fd);
        }
    }
    // No input has been given yet, so -1: no fresh read is required.
    settle(game, -1);
    return game;
}

std::string take_output(Game& game)
{
    std::string out;
    out.swap(game.pending_output);
    // Line ends are converted only when the environment asks for it, and never for a terminal,
    // whose output is returned as it came.
    if (!crlf_line_ends() || game.terminal) {
        return out;
    }
    std::string lf;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') {
            lf += '\n';
            ++i;
            continue;
        }
        if (out[i] == '\n' || out[i] == '\r') {
            ADD_FAILURE() << "a line end other than CR LF at byte " << i;
        }
        lf += out[i];
    }
    return lf;
}

std::string send(Game& game, std::string_view bytes)
{
    // Taken before the bytes are written: a count taken later could already include the read they
    // cause, and settle would wait for one more.
    long before = game.exited ? -1 : read_calls(game.pid);
    feed(game, bytes);
    settle(game, bytes.empty() ? -1 : before);
    return take_output(game);
}

std::string press(Game& game, std::string_view bytes)
{
    feed(game, bytes);
    // Unlike send, this does not insist on a fresh read, so on a terminal it can return while the
    // game is blocked on output with the keys still queued.
    settle(game, -1);
    return take_output(game);
}

std::string wait_for_input(Game& game)
{
    settle(game, -1, false);
    return take_output(game);
}

std::string end_input(Game& game)
{
    if (game.terminal) {
        // Ctrl-D on an empty line: the terminal's end of input.
        std::string out;
        while (!game.exited) {
            // Ctrl-D ends a single read and leaves the terminal open, so it is sent again until
            // the game has exited.
            out += send(game, "\x04");
        }
        return out + take_output(game);
    }
    long before = game.exited ? -1 : read_calls(game.pid);
    if (game.input >= 0) {
        close(game.input);
        // Marks the input as gone, so that settle skips its check for unread bytes and the
        // destructor does not close the descriptor again.
        game.input = -1;
    }
    settle(game, before);
    return take_output(game);
}

int exit_code(Game& game, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!reap(game, WNOHANG)) {
        collect(game);
        if (Clock::now() > deadline) {
            kill(game.pid, SIGKILL);
            reap(game, 0);
            // -1 stands for a game killed at the time limit and, below, for one that a signal
            // ended.
            return -1;
        }
        pollfd fds[2] = {{game.output, POLLIN, 0}, {game.errors, POLLIN, 0}};
        poll(fds, 2, 10);
    }
    // The game may have written between the last collect and its exit.
    collect(game);
    return WIFEXITED(game.status) ? WEXITSTATUS(game.status) : -1;
}

std::string output_without_input(Options options)
{
    options.input = Input::dev_null;
    Game game = start(options);
    EXPECT_EQ(exit_code(game), 0);
    return take_output(game);
}

CpuUse cpu_use(const Game& game)
{
    std::istringstream figures(read_proc(game.pid, "schedstat"));
    CpuUse use;
    long long waited = 0;
    // The figures are time on the CPU, time spent waiting for it, and the number of timeslices;
    // the second is read only to get to the third.
    figures >> use.nanoseconds >> waited >> use.timeslices;
    return use;
}

std::string transcript(const std::string& name)
{
    std::ifstream file(std::string(VARNESHIKA_TRANSCRIPTS) + "/" + name + ".txt", std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    // The first line says what the transcript pins; the file's last line
    // break is its own.
    if (!text.starts_with("# ") || !text.ends_with("\n")) {
        // A file that cannot be opened gives an empty text and ends up here as well.
        throw std::runtime_error("no transcript " + name);
    }
    // Drops the heading line, then one final line break: "# x\nab\n" becomes "ab".
    text = text.substr(text.find('\n') + 1);
    text.pop_back();
    return sjis(text);
}

long peak_memory_kib(const Game& game)
{
    // The peak comes from /proc and goes with the process, so it has to be asked for while the
    // game runs.
    if (game.exited) {
        return -1;
    }
    std::string status = read_proc(game.pid, "status");
    auto at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

std::string sjis(std::string_view text)
{
    // CP932 has characters that iconv's SHIFT_JIS lacks, such as circled digits. A text that does
    // not convert throws.
    return convert(text, "CP932", "UTF-8");
}

std::string utf8(std::string_view shift_jis)
{
    return convert(shift_jis, "UTF-8", "CP932");
}

std::string crlf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // Each LF gets a CR, even one that already has it: "a\r\n" becomes "a\r\r\n", as a
        // terminal that turns LF into CR LF would show it.
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

}  // namespace play
