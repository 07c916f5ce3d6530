// More rows of the fault matrix: standard streams that a parent left
// non-blocking, a terminal that it left raw, a file size limit that it set,
// and readers that are late or paused. The game must still sleep until each
// key comes, deliver every byte of every text it can, end with status 0, and
// leave the descriptors' flags as it found them.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "harness/encoding.h"
#include "harness/game.h"
#include "harness/names.h"
#include "harness/proc.h"
#include "harness/run.h"
#include "texts.h"

using play::crlf;
using play::sjis;

namespace {

const std::vector<std::string> script = play::standard_run();

bool valid_utf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Expects the game asleep on its input in a call that no time ends: only a
// key, or the end of input, wakes it, however long nobody types.
void expect_asleep_until_a_key(const play::Game& game)
{
    EXPECT_EQ(play::input_wait_timeout(game.process.get()), play::Timeout::none)
        << "the game waits for a key with a timeout, or not at all: " << play::read_proc(game.process.get(), "syscall");
}

}  // namespace

// Pins: with standard input non-blocking and nothing typed, the game shows
// the title and sleeps until a key comes, with no timeout to wake it; once
// keys come it plays exactly as with a blocking descriptor, one text per
// Enter.
TEST(PosixNonBlocking, IdleInputSleepsThenPlaysExactly)
{
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "on a terminal" : "on a pipe");
        const play::Options blocking{.terminal = terminal, .environment = {"LANG=C"}};
        play::Options nonblocking = blocking;
        nonblocking.nonblocking_input = true;

        play::Game game = play::start(nonblocking);
        const std::string title = play::take_output(game);
        EXPECT_EQ(title, terminal ? crlf(sjis(text::title)) : sjis(text::title));
        expect_asleep_until_a_key(game);
        ASSERT_FALSE(game.exited) << "the game did not wait for a key";
        EXPECT_EQ(play::send_until_idle(game, ""), "") << "the game went on while nobody typed";

        play::Game reference = play::start(blocking);
        std::vector<std::string> steps = play::play_steps(game, script);
        steps.front() = title + steps.front();
        EXPECT_EQ(steps, play::play_steps(reference, script));
    }
}

// Pins: a pipe that is full when the game starts, and that nobody reads
// until the game is blocked on it, still gets every byte of the run, whether
// the game's end of it is non-blocking (it sleeps in poll) or not (in write).
TEST(PosixNonBlocking, FullPipeReadLateGetsEveryByte)
{
    for (const bool nonblocking : {true, false}) {
        SCOPED_TRACE(nonblocking ? "non-blocking" : "blocking");
        play::Game game = play::start({.nonblocking_output = nonblocking, .full_output = true, .late_reader = true});
        ASSERT_GT(game.prefilled, 0u);
        EXPECT_FALSE(game.exited);
        EXPECT_EQ(play::play_all(game, script), std::string(game.prefilled, 'F') + play::transcript("full_run"));
    }
}

// Pins: a non-blocking UTF-8 terminal paused with Ctrl-S while pages are
// turned loses nothing: after Ctrl-Q every text arrives whole, in order, and
// the screen is valid UTF-8.
TEST(PosixNonBlocking, PausedTerminalGetsEveryByte)
{
    const play::Options options{.terminal = true, .environment = {"LANG=C.UTF-8"}, .nonblocking_output = true};
    play::Game game = play::start(options);
    std::string screen = play::take_output(game);
    screen += play::send_until_read(game, script[0]);
    screen += play::send_until_idle(game, "\x13");  // Ctrl-S
    // The game takes one Enter and then waits for the paused screen; the
    // next two wait in the terminal.
    screen += play::send_until_read(game, script[1]);
    EXPECT_FALSE(game.exited);
    screen += play::send_until_idle(game, script[2] + script[3]);
    screen += play::send_until_idle(game, "\x11");  // Ctrl-Q
    screen += play::wait_for_input(game);
    screen += play::play_all(game, {script.begin() + 4, script.end()});

    play::Game unpaused = play::start({.terminal = true, .environment = {"LANG=C.UTF-8"}});
    const std::string expected_screen = play::play_all(unpaused, script);
    EXPECT_TRUE(valid_utf8(screen));
    EXPECT_EQ(screen.size(), expected_screen.size());
    // Each text whole and in order; only the echoes of the Enters typed
    // while paused may come earlier than usual.
    play::Game piped = play::start();
    std::size_t from = 0;
    for (const std::string& step : play::play_steps(piped, script)) {
        const std::string shown = crlf(play::utf8(step));
        const std::size_t found = screen.find(shown, from);
        ASSERT_NE(found, std::string::npos) << "missing or cut: " << play::utf8(step);
        from = found + shown.size();
    }
}

namespace {

struct Streams {
    const char* what;
    bool terminal;
    bool input;
    bool output;
};

void PrintTo(const Streams& streams, std::ostream* out)
{
    *out << streams.what;
}

const std::vector<Streams> streams = {
    {"pipes", false, false, false},
    {"pipes, input non-blocking", false, true, false},
    {"pipes, output non-blocking", false, false, true},
    {"pipes, both non-blocking", false, true, true},
    {"terminal", true, false, false},
    {"terminal, non-blocking", true, true, true},
};

class PosixNonBlockingFlags : public testing::TestWithParam<Streams> {};

}  // namespace

// Pins: the game never changes the flags of the descriptions it shares with
// whoever started it, blocking or not.
TEST_P(PosixNonBlockingFlags, StayAsTheyWere)
{
    const Streams& c = GetParam();
    play::Game game = play::start(
        {.terminal = c.terminal, .nonblocking_input = c.input, .nonblocking_output = c.output, .watch_flags = true});
    play::play_steps(game, script);
    ASSERT_TRUE(game.exited);
    EXPECT_EQ((game.input_flags_at_exit & O_NONBLOCK) != 0, c.input);
    EXPECT_EQ((game.output_flags_at_exit & O_NONBLOCK) != 0, c.output);
}

INSTANTIATE_TEST_SUITE_P(, PosixNonBlockingFlags, testing::ValuesIn(streams), play::name_of<Streams>);

// Pins: a terminal left raw with VMIN 0 returns nothing while no key is
// pressed; the game takes that for no key, not for the end of input, and
// sleeps, with no timeout, until one comes; then it plays as on a raw terminal
// that waits for keys itself (VMIN 1): a pipe's bytes, with the line breaks
// that such a terminal leaves to the game.
TEST(PosixRawTerminal, VminZeroSleepsForEachKey)
{
    play::Game game = play::start({.terminal = true, .raw_terminal = true, .raw_min = 0, .environment = {"LANG=C"}});
    const std::string title = play::take_output(game);
    EXPECT_EQ(title, crlf(sjis(text::title)));
    expect_asleep_until_a_key(game);
    ASSERT_FALSE(game.exited) << "the game did not wait for a key";

    play::Game reference = play::start({.terminal = true, .raw_terminal = true, .environment = {"LANG=C"}});
    std::vector<std::string> steps = play::play_steps(game, script);
    steps.front() = title + steps.front();
    EXPECT_EQ(steps, play::play_steps(reference, script));
    play::Game pipe = play::start();
    std::vector<std::string> on_pipe = play::play_steps(pipe, script);
    on_pipe.front() = crlf(on_pipe.front());
    for (std::size_t step = 1; step < on_pipe.size(); ++step) {
        on_pipe[step] = play::on_raw_terminal(on_pipe[step]);
    }
    EXPECT_EQ(steps, on_pipe);
}

// Pins: a hang-up still ends the input of a terminal left raw with VMIN 0
// (for a game that ignores SIGHUP, as under nohup): the run goes to its end
// at once, with status 0, instead of sleeping or spinning.
TEST(PosixRawTerminal, HangUpEndsInput)
{
    play::Game game = play::start(
        {.terminal = true, .raw_terminal = true, .raw_min = 0, .hangup_ignored = true, .environment = {"LANG=C"}});
    ASSERT_FALSE(game.exited);
    game.input.reset();
    game.output.reset();
    EXPECT_EQ(play::exit_code(game), 0);
    EXPECT_EQ(game.error_output, "");
}

// Pins: on a raw terminal Enter sends CR alone (no ICRNL): a line that is
// not a number at the menu is answered once and the menu comes again, and
// the rest of the run goes as with LF.
TEST(PosixRawTerminal, CrAloneEndsALine)
{
    play::Game game = play::start({.terminal = true, .raw_terminal = true, .environment = {"LANG=C"}});
    std::string out;
    for (std::size_t wait = 0; wait < play::waits_before_menu; ++wait) {
        out = play::send_until_read(game, "\r");
    }
    EXPECT_EQ(out, play::on_raw_terminal(sjis(text::separator) + sjis(text::menu)));
    EXPECT_EQ(play::send_until_read(game, "x\r"),
              play::on_raw_terminal(sjis(text::not_implemented) + sjis(text::menu)));
    EXPECT_EQ(play::send_until_read(game, "3\r"), play::on_raw_terminal(sjis(text::rest) + sjis(text::end_notice)));
    ASSERT_FALSE(game.exited);
    EXPECT_EQ(play::send_until_read(game, "\r"), play::on_raw_terminal(""));
    EXPECT_EQ(play::exit_code(game), 0);
}

// Pins: standard output a file that reaches the size limit (ulimit -f) mid-
// text: the file holds the run's bytes up to the limit, and the game, rather
// than dying by SIGXFSZ, still waits for every key and ends with status 0.
TEST(PosixFileSizeLimit, RunEndsNormallyAtTheLimit)
{
    const std::string whole = play::transcript("full_run");
    const long limit = 1000;
    ASSERT_GT(whole.size(), static_cast<std::size_t>(limit));
    play::Game game = play::start({.output = play::Output::file, .file_size_limit = limit});
    EXPECT_EQ(play::play_all(game, script), whole.substr(0, static_cast<std::size_t>(limit)));
}
