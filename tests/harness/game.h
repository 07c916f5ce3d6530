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

#include <string>
#include <string_view>
#include <vector>

#include "harness/owned.h"

namespace play {

enum class Input { pipe, dev_null, closed, directory };
enum class Output { pipe, dev_full, closed, broken_pipe, file };

struct Options {
    Input input = Input::pipe;
    Output output = Output::pipe;
    // Standard input and output on a pseudo-terminal (standard error stays a pipe).
    bool terminal = false;
    // The terminal's modes as whoever started the game may have left them:
    // raw as cfmakeraw(3) leaves it (no canonical mode, echo, CR to LF or
    // output processing) with VMIN `raw_min`; and the line discipline's IUTF8.
    bool raw_terminal = false;
    int raw_min = 1;
    bool terminal_utf8 = false;
    // The terminal's width in columns (0: a terminal that tells none) and
    // height in rows, and modes turned off as stty would turn them off:
    // local modes such as ECHO, output modes such as OPOST or ONLCR.
    unsigned short columns = 100;
    unsigned short rows = 50;
    unsigned local_modes_off = 0;
    unsigned output_modes_off = 0;
    // With `terminal`: standard output a pipe instead (the terminal's echo
    // is then not collected), as in "game | iconv" typed at a terminal.
    bool terminal_output_piped = false;
    // SIGHUP ignored, as nohup(1) leaves it, so that a terminal's hang-up
    // does not kill the game.
    bool hangup_ignored = false;
    // Output::file: the most bytes the game may write into it (ulimit -f,
    // RLIMIT_FSIZE), or 0 for no limit.
    long file_size_limit = 0;
    std::vector<std::string> arguments = {};
    // "NAME=value" entries; the locale variables of the test run are removed first.
    std::vector<std::string> environment = {};
    // O_NONBLOCK on the game's side of its standard input or output, as a
    // parent may leave it. On a terminal both are one description.
    bool nonblocking_input = false;
    bool nonblocking_output = false;
    // Standard output a pipe that is already full when the game starts.
    bool full_output = false;
    // The harness reads the game's output only once it has seen the game
    // blocked on it (asleep in write() or in poll() for it), as a reader
    // that comes late.
    bool late_reader = false;
    // Keep the game's own descriptions open, to see their flags after it exits.
    bool watch_flags = false;
};

struct Game {
    Process process;    // killed, if it still runs, when the Game goes
    Descriptor input;   // our end of standard input (the master on a terminal)
    Descriptor output;  // our end of standard output (a copy of the master on a terminal)
    Descriptor errors;  // our end of standard error
    bool terminal = false;
    // A copy of the game's side of its terminal, closed when the game exits
    // (looking at it tells when the terminal has caught up with the game).
    Descriptor terminal_side;
    // Standard output is a file (output reads from it), not a stream.
    bool output_is_file = false;
    std::string pending_output;
    std::string error_output;
    bool exited = false;
    int status = 0;
    // Bytes put into a full output pipe before the game started.
    std::size_t prefilled = 0;
    // Output is left unread until the game is seen blocked on it (late_reader).
    bool output_held = false;
    // The game's own input and output descriptions (watch_flags), and their
    // file status flags once it has exited.
    Descriptor watched_input;
    Descriptor watched_output;
    int input_flags_at_exit = -1;
    int output_flags_at_exit = -1;
};

// Starts the game and waits for its first pause.
Game start(const Options& options = {});

// Feeds bytes, waits until the game has read them and waits for input again
// (or has exited), and returns what it wrote meanwhile (on a terminal, with
// the terminal's echo).
std::string send_until_read(Game& game, std::string_view bytes);

// Feeds bytes that the game need not read (a terminal's Ctrl-S, keys typed
// while it is busy), waits until it waits again or has exited, and returns
// what it wrote meanwhile.
std::string send_until_idle(Game& game, std::string_view bytes);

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

// Gives the game's terminal a new width (its height kept), as a resized
// window does.
void resize(Game& game, unsigned short columns);

// Waits for the game to exit (after at most `seconds`) and returns its exit
// status, or -1 when it was killed for running too long or by a signal.
int exit_code(Game& game, int seconds = 20);

}  // namespace play
