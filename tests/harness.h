// Drives the built game as a player or a script would: through pipes or a
// pseudo-terminal, one piece of input at a time, collecting what comes out.
//
// After each piece of input the harness waits until the game is blocked
// reading standard input again (seen in /proc), or has exited, so what a step
// returns is exactly what that input released, however fast the machine is.
//
// Two variables point the same tests at another build of the game:
//   VARNESHIKA_TEST_GAME        a command that runs it, such as "wine game.exe"
//   VARNESHIKA_TEST_LINE_ENDS   "crlf": every line must end in CR LF, and the
//                               output is handed to the tests with LF alone
#pragma once

#include <sys/types.h>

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
};

// Starts the game and waits for its first pause.
Game start(const Options& options = {});

// Feeds bytes, waits until the game waits for input again or exits, and
// returns what it wrote meanwhile (on a terminal: what has arrived so far).
std::string send(Game& game, std::string_view bytes);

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

// Peak resident memory of the running game so far, in KiB (-1 once it has
// exited: the kernel's figure for an exited child also counts our own memory).
long peak_memory_kib(const Game& game);

// The Shift_JIS form of a UTF-8 text, and back.
std::string sjis(std::string_view utf8);
std::string utf8(std::string_view shift_jis);

// Line ends as a terminal shows them: each LF becomes CR LF.
std::string crlf(std::string_view text);

}  // namespace play
