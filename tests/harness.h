// Drives the built game as a player or a script would: through pipes or a
// pseudo-terminal, one piece of input at a time, collecting what comes out.
//
// After each piece of input the harness waits until the game is asleep
// waiting for its input again, or for its output to drain (seen in /proc), or
// has exited, so what a step returns is exactly what that input released,
// however fast the machine is.
//
// Two variables point the same tests at another build of the game:
//   VARNESHIKA_TEST_GAME        a command that runs it, such as "wine game.exe"
//   VARNESHIKA_TEST_LINE_ENDS   "crlf": every line must end in CR LF, and the
//                               output is handed to the tests with LF alone
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace play {

enum class Input { pipe, dev_null, closed, directory };
enum class Output { pipe, dev_full, closed, broken_pipe };

struct Options {
    Input input = Input::pipe;
    Output output = Output::pipe;
    // Standard input and output on a pseudo-terminal (standard error stays a pipe).
    bool terminal = false;
    std::vector<std::string> arguments = {};
    // "NAME=value" entries; the locale variables of the test run are removed first.
    std::vector<std::string> environment = {};
    // O_NONBLOCK on the game's side of its standard input or output, as a
    // parent may leave it. On a terminal both are one description.
    bool nonblocking_input = false;
    bool nonblocking_output = false;
    // Standard output a pipe that is already full when the game starts.
    bool full_output = false;
    // How long after the start the harness begins to read the game's output.
    int output_read_delay_ms = 0;
    // Keep the game's own descriptions open, to see their flags after it exits.
    bool watch_flags = false;
};

struct Game {
    Game() = default;
    Game(Game&& other) noexcept;
    Game& operator=(Game&&) = delete;
    Game(const Game&) = delete;
    // Kills a game that is still running and closes our ends of its streams.
    ~Game();

    pid_t pid = -1;
    int input = -1;   // our end of standard input (the master on a terminal)
    int output = -1;  // our end of standard output
    int errors = -1;  // our end of standard error
    bool terminal = false;
    std::string pending_output;
    std::string error_output;
    bool exited = false;
    int status = 0;
    // Bytes put into a full output pipe before the game started.
    std::size_t prefilled = 0;
    std::chrono::steady_clock::time_point read_output_from = {};
    // The game's own input and output descriptions (watch_flags), and their
    // file status flags once it has exited.
    int watched_input = -1;
    int watched_output = -1;
    int input_flags_at_exit = -1;
    int output_flags_at_exit = -1;
};

// Starts the game and waits for its first pause.
Game start(const Options& options = {});

// Feeds bytes, waits until the game waits for input again or exits, and
// returns what it wrote meanwhile (on a terminal: what has arrived so far).
std::string send(Game& game, std::string_view bytes);

// Feeds bytes that need not reach the game (such as a terminal's Ctrl-S), and
// returns what it wrote meanwhile, once it waits or has exited.
std::string press(Game& game, std::string_view bytes);

// Waits until the game waits for input (not for its output to drain) or has
// exited, and returns what it wrote meanwhile.
std::string wait_for_input(Game& game);

// Returns what the game has written and nobody has taken yet.
std::string take_output(Game& game);

// Ends standard input, waits for the game to exit and returns its last output.
std::string end_input(Game& game);

// Runs the game with standard input from /dev/null (other options as given)
// and returns everything it wrote; a run that does not exit 0 is a failure.
std::string output_without_input(Options options = {});

// Waits for the game to exit (after at most `seconds`) and returns its exit
// status, or -1 when it was killed for running too long or by a signal.
int exit_code(Game& game, int seconds = 20);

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

// The game's output as the transcript of that name pins it (Shift_JIS).
std::string transcript(const std::string& name);

// The Shift_JIS form of a UTF-8 text, and back.
std::string sjis(std::string_view utf8);
std::string utf8(std::string_view shift_jis);

// Line ends as a terminal shows them: each LF becomes CR LF.
std::string crlf(std::string_view text);

}  // namespace play
