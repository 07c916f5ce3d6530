#include "harness/game.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "harness/proc.h"

extern char** environ;

namespace play {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto step_limit = std::chrono::seconds(30);

const char* test_game()
{
    const char* command = std::getenv("VARNESHIKA_TEST_GAME");
    return command != nullptr && command[0] != '\0' ? command : nullptr;
}

bool crlf_line_ends()
{
    const char* ends = std::getenv("VARNESHIKA_TEST_LINE_ENDS");
    return ends != nullptr && std::string_view(ends) == "crlf";
}

void set_nonblocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is there without blocking; returns false once the far end is closed.
bool drain(const Descriptor& from, std::string& into)
{
    if (!from.is_open()) {
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = read(from.get(), buffer, sizeof buffer);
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
void drain_to_end(const Descriptor& from, std::string& into)
{
    while (drain(from, into)) {
        pollfd p{from.get(), POLLIN, 0};
        poll(&p, 1, 100);
    }
}

bool reap(Game& game, int flags)
{
    if (game.exited) {
        return true;
    }
    int status = 0;
    pid_t r = waitpid(game.process.get(), &status, flags);
    if (r == game.process.get()) {
        game.process.release();
        game.exited = true;
        game.status = status;
        // Our copies of its descriptions would keep its streams from ending.
        for (auto [watched, flags_at_exit] : {std::pair{&game.watched_input, &game.input_flags_at_exit},
                                              std::pair{&game.watched_output, &game.output_flags_at_exit}}) {
            if (watched->is_open()) {
                *flags_at_exit = fcntl(watched->get(), F_GETFL);
                watched->reset();
            }
        }
        game.terminal_side.reset();
    }
    return game.exited;
}

void collect(Game& game)
{
    if (!game.output_held) {
        drain(game.output, game.pending_output);
    }
    drain(game.errors, game.error_output);
}

// Sleeps until there may be more output, or for at most `ms`. (A file is
// always ready to read: only the time tells there.)
void nap(const Game& game, int ms)
{
    pollfd fds[2] = {{game.errors.get(), POLLIN, 0}, {game.output.get(), POLLIN, 0}};
    poll(fds, game.output_is_file ? 1 : 2, ms);
}

// Does the game's side of its terminal hold a line (or, left raw, a byte)
// that the game has not read? A look at that side first settles there what
// was typed into the terminal.
bool terminal_holds_input(const Game& game)
{
    pollfd p{game.terminal_side.get(), POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

// Waits until the game is waiting for more input (or, if `output_counts`,
// for its output to drain) or has exited. `reads_before` is the read count
// before input was given, or -1.
void settle(Game& game, long reads_before, bool output_counts = true)
{
    const auto deadline = Clock::now() + step_limit;
    for (;;) {
        collect(game);
        const pid_t pid = game.process.get();
        if (reap(game, WNOHANG)) {
            // Everything it wrote is in the pipes now: read to their end.
            drain_to_end(game.output, game.pending_output);
            drain_to_end(game.errors, game.error_output);
            return;
        }
        if (game.output_held) {
            // The late reader comes once the game is blocked on its output.
            const Waiting on_output = waiting_on(pid);
            game.output_held = on_output != Waiting::output && on_output != Waiting::writing;
            if (!game.output_held) {
                continue;
            }
        }
        // A reader that was just woken may still look blocked, so a fresh
        // read must have happened since the input was given.
        int unread = 0;
        bool consumed = (reads_before < 0 || read_calls(pid) > reads_before) &&
                        (game.terminal || !game.input.is_open() ||
                         (ioctl(game.input.get(), FIONREAD, &unread) == 0 && unread == 0));
        const Waiting waiting = consumed ? waiting_on(pid) : Waiting::nothing;
        // A read is counted as it returns, and a terminal's read that finds
        // nothing may sleep first, while the terminal settles its input: the
        // count can then take that read for the one that took the input. So
        // on a terminal the game waits for input only once its side holds
        // none for it.
        const bool waits_for_input =
            waiting == Waiting::input && !(game.terminal_side.is_open() && terminal_holds_input(game));
        if (waits_for_input || (output_counts && waiting == Waiting::output)) {
            if (game.terminal) {
                // The game's bytes are in the terminal now, but the terminal
                // hands them, and its echo of what the game was given, to our
                // side in its own time. A look at the game's side that finds
                // no input there returns only once the echo is out, and a
                // read of ours that finds nothing only once all is across.
                pollfd p{game.terminal_side.get(), POLLIN, 0};
                poll(&p, 1, 0);
            }
            collect(game);
            return;
        }
        if (Clock::now() > deadline) {
            ADD_FAILURE() << "the game neither waited for input nor exited within "
                          << std::chrono::duration_cast<std::chrono::seconds>(step_limit).count() << " s";
            kill(pid, SIGKILL);
            reap(game, 0);
            return;
        }
        nap(game, 1);
    }
}

// Writes all bytes, reading output meanwhile so that neither side stalls.
void feed(Game& game, std::string_view bytes)
{
    while (!bytes.empty() && !game.exited) {
        ssize_t n = write(game.input.get(), bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;  // the game has closed its input
        }
        collect(game);
        reap(game, WNOHANG);
        pollfd fds[3] = {
            {game.input.get(), POLLOUT, 0}, {game.output.get(), POLLIN, 0}, {game.errors.get(), POLLIN, 0}};
        poll(fds, 3, 10);
    }
}

std::vector<std::string> child_environment(const Options& options)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        if (entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LC_CTYPE=", 0) == 0 || entry.rfind("LANG=", 0) == 0) {
            continue;
        }
        env.emplace_back(entry);
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    return env;
}

std::vector<std::string> command_line(const Options& options)
{
    std::vector<std::string> args;
    if (const char* command = test_game()) {
        std::istringstream words(command);
        for (std::string word; words >> word;) {
            args.push_back(word);
        }
    } else {
        args.emplace_back(VARNESHIKA_PROGRAM);
    }
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    return args;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (auto& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

// What the game's standard input is to be, as a descriptor of this process,
// or -1 for none at all: the game's end of a pipe or terminal, or a file.
int input_of(Input input, const Descriptor& game_end)
{
    switch (input) {
    case Input::pipe:
        return game_end.get();
    case Input::dev_null:
        return open("/dev/null", O_RDONLY);
    case Input::directory:
        return open("/", O_RDONLY | O_DIRECTORY);
    case Input::closed:
        break;
    }
    return -1;
}

// The same for its standard output.
int output_of(Output output, const Descriptor& game_end)
{
    switch (output) {
    case Output::pipe:
    case Output::broken_pipe:
    case Output::file:
        return game_end.get();
    case Output::dev_full:
        return open("/dev/full", O_WRONLY);
    case Output::closed:
        break;
    }
    return -1;
}

// Makes `fd` the child's descriptor `target`, or leaves `target` closed.
void put_at(int target, int fd)
{
    if (fd < 0) {
        close(target);
    } else {
        dup2(fd, target);
    }
}

// Both ends of each of the game's standard input and output: ours, and the
// game's own (the master and the slave of a terminal, or the two ends of
// each pipe). An end that the options leave out is not open.
struct Ends {
    Descriptor input;
    Descriptor output;
    Descriptor game_input;
    Descriptor game_output;
};

// A pseudo-terminal in the modes the options name, for standard input and
// output (or output a pipe).
Ends terminal_ends(const Options& options)
{
    struct winsize size {};
    size.ws_row = options.rows;
    size.ws_col = options.columns;
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty");
    }
    termios modes{};
    tcgetattr(slave, &modes);
    if (options.raw_terminal) {
        cfmakeraw(&modes);
        modes.c_cc[VMIN] = static_cast<cc_t>(options.raw_min);
        modes.c_cc[VTIME] = 0;
    }
    if (options.terminal_utf8) {
        modes.c_iflag |= IUTF8;
    }
    modes.c_lflag &= ~static_cast<tcflag_t>(options.local_modes_off);
    modes.c_oflag &= ~static_cast<tcflag_t>(options.output_modes_off);
    tcsetattr(slave, TCSANOW, &modes);
    Ends ends{Descriptor(master), Descriptor(dup(master)), Descriptor(slave), Descriptor(dup(slave))};
    if (options.terminal_output_piped) {
        int out[2] = {-1, -1};
        if (pipe(out) != 0) {
            throw std::runtime_error("pipe");
        }
        ends.output = Descriptor(out[0]);
        ends.game_output = Descriptor(out[1]);
    }
    return ends;
}

// Pipes, or the file, that the options name for standard input and output.
Ends stream_ends(const Options& options)
{
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (options.input == Input::pipe && pipe(in) != 0) {
        throw std::runtime_error("pipe");
    }
    if ((options.output == Output::pipe || options.output == Output::broken_pipe) && pipe(out) != 0) {
        throw std::runtime_error("pipe");
    }
    Ends ends{Descriptor(in[1]), Descriptor(out[0]), Descriptor(in[0]), Descriptor(out[1])};
    if (options.output == Output::broken_pipe) {
        ends.output.reset();
    }
    if (options.output == Output::file) {
        // The game writes the file, we read it through a description of our
        // own; nobody else sees it.
        char path[] = "/tmp/varneshika-output-XXXXXX";
        ends.game_output = Descriptor(mkstemp(path));
        ends.output = Descriptor(open(path, O_RDONLY));
        unlink(path);
        if (!ends.game_output.is_open() || !ends.output.is_open()) {
            throw std::runtime_error("output file");
        }
    }
    return ends;
}

// Fills the game's output pipe before it starts, as far as it takes bytes;
// returns how many it took.
std::size_t prefill(const Descriptor& game_output)
{
    std::size_t prefilled = 0;
    const int flags = fcntl(game_output.get(), F_GETFL);
    set_nonblocking(game_output.get());
    const std::string filler(4096, 'F');
    for (ssize_t n; (n = write(game_output.get(), filler.data(), filler.size())) > 0;) {
        prefilled += static_cast<std::size_t>(n);
    }
    fcntl(game_output.get(), F_SETFL, flags);
    return prefilled;
}

// In the child: sets up the process as the options say, puts the game's ends
// in place and runs the game.
[[noreturn]] void become_game(const Options& options, const Ends& ends, const Descriptor& error_write,
                              std::vector<char*>& argv, std::vector<char*>& envp)
{
    dup2(error_write.get(), 2);
    if (options.terminal) {
        setsid();
        ioctl(ends.game_input.get(), TIOCSCTTY, 0);
    }
    if (options.hangup_ignored) {
        signal(SIGHUP, SIG_IGN);
    }
    if (options.file_size_limit > 0) {
        const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    put_at(STDIN_FILENO, input_of(options.input, ends.game_input));
    put_at(STDOUT_FILENO, output_of(options.output, ends.game_output));
    for (int fd = 3; fd < 1024; ++fd) {
        close(fd);
    }
    // The game must protect itself.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

}  // namespace

void close_descriptor(int fd)
{
    close(fd);
}

void end_process(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

Game start(const Options& options)
{
    signal(SIGPIPE, SIG_IGN);
    int err[2] = {-1, -1};
    if (pipe(err) != 0) {
        throw std::runtime_error("pipe");
    }
    Descriptor error_read(err[0]);
    Descriptor error_write(err[1]);
    Ends ends = options.terminal ? terminal_ends(options) : stream_ends(options);
    if (options.nonblocking_input && ends.game_input.is_open()) {
        set_nonblocking(ends.game_input.get());
    }
    if (options.nonblocking_output && ends.game_output.is_open()) {
        set_nonblocking(ends.game_output.get());
    }
    Game game;
    if (options.full_output && !options.terminal && ends.game_output.is_open()) {
        game.prefilled = prefill(ends.game_output);
    }

    std::vector<std::string> env = child_environment(options);
    std::vector<char*> envp = pointers(env);
    std::vector<std::string> args = command_line(options);
    std::vector<char*> argv = pointers(args);
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork");
    }
    if (pid == 0) {
        become_game(options, ends, error_write, argv, envp);
    }

    game.process = Process(pid);
    game.terminal = options.terminal;
    game.output_is_file = options.output == Output::file;
    game.output_held = options.late_reader;
    if (options.watch_flags) {
        game.watched_input = Descriptor(ends.game_input.is_open() ? dup(ends.game_input.get()) : -1);
        game.watched_output = Descriptor(ends.game_output.is_open() ? dup(ends.game_output.get()) : -1);
    }
    game.errors = std::move(error_read);
    game.input = std::move(ends.input);
    game.output = std::move(ends.output);
    if (options.terminal) {
        game.terminal_side = Descriptor(dup(ends.game_input.get()));
    }
    for (const Descriptor* ours : {&game.input, &game.output, &game.errors}) {
        if (ours->is_open()) {
            set_nonblocking(ours->get());
        }
    }
    // Only the game may hold its own ends, or its streams would never end
    // (our copy of its terminal's side goes when it exits).
    ends.game_input.reset();
    ends.game_output.reset();
    error_write.reset();
    settle(game, -1);
    return game;
}

std::string take_output(Game& game)
{
    std::string out;
    out.swap(game.pending_output);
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

std::string send_until_read(Game& game, std::string_view bytes)
{
    long before = game.exited ? -1 : read_calls(game.process.get());
    feed(game, bytes);
    settle(game, bytes.empty() ? -1 : before);
    return take_output(game);
}

std::string send_until_idle(Game& game, std::string_view bytes)
{
    feed(game, bytes);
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
            out += send_until_read(game, "\x04");
        }
        return out + take_output(game);
    }
    long before = game.exited ? -1 : read_calls(game.process.get());
    game.input.reset();
    settle(game, before);
    return take_output(game);
}

void resize(Game& game, unsigned short columns)
{
    struct winsize size {};
    bool resized = game.terminal && ioctl(game.input.get(), TIOCGWINSZ, &size) == 0;
    size.ws_col = columns;
    resized = resized && ioctl(game.input.get(), TIOCSWINSZ, &size) == 0;
    if (!resized) {
        ADD_FAILURE() << "the game's terminal cannot be resized";
    }
}

int exit_code(Game& game, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!reap(game, WNOHANG)) {
        collect(game);
        if (Clock::now() > deadline) {
            kill(game.process.get(), SIGKILL);
            reap(game, 0);
            return -1;
        }
        nap(game, 10);
    }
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

}  // namespace play
