// The fault matrix: every way the world around the game can go wrong, one row
// each. Whatever happens, the game exits 0, writes nothing on standard error,
// ends its output (where output still works) with the end notice, answers
// each bad line at most once, and needs no more memory for a longer line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "harness/encoding.h"
#include "harness/game.h"
#include "harness/measure.h"
#include "harness/names.h"
#include "harness/run.h"
#include "texts.h"

using play::sjis;

namespace {

std::string repeat(const std::string& piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

const std::string to_menu = repeat("\n", play::waits_before_menu);

// A key for every wait before the menu, the last an Enter and the others
// none: NUL, controls, lone lead and trail bytes.
const std::string any_bytes = [] {
    const std::string pool{'\0',   '\x80', '\xFF', '\x81', '\x9F', '\xE0', '\xFC', '\0',
                           '\xA1', '\x40', '\0',   '\x7F', '\x01', '\x1B', '\x83'};
    std::string keys;
    for (std::size_t key = 0; key + 1 < play::waits_before_menu; ++key) {
        keys += pool[key % pool.size()];
    }
    return keys + '\n';
}();

struct Fault {
    std::string what;
    // Given on a pipe, then input ends: `script`, then `repeated` as many
    // times as `times` says, then `after`. (A long script is only spelled
    // out by the test that types it.)
    std::string script = {};
    std::string repeated = {};
    std::size_t times = 0;
    std::string after = {};
    std::size_t not_implemented = 0;
    const char* answer = nullptr;  // UTF-8 answer line; none when input ends at the menu
    // The output must be exactly that of a run that got no input at all.
    bool as_unattended = false;
    play::Options options = {};
    bool output_seen = true;
};

// After `waits`, a line at the menu that is no choice, answered once, and
// then `choice` (or the end of input), answered with `answer`.
Fault refused(std::string what, std::string line, std::string choice = "3\n", const char* answer = text::rest,
              const std::string& waits = to_menu)
{
    return {.what = std::move(what),
            .script = waits + line,
            .after = std::move(choice),
            .not_implemented = 1,
            .answer = answer};
}

// The same for a line of `start` and `times` times `piece`.
Fault refused_long(std::string what, std::string start, std::string piece, std::size_t times)
{
    Fault f = refused(std::move(what), std::move(start), "\n3\n");
    f.repeated = std::move(piece);
    f.times = times;
    return f;
}

// A run whose output no reader sees: only how it ends is checked.
Fault unseen(std::string what, play::Input input, play::Output output)
{
    return {.what = std::move(what), .options = {.input = input, .output = output}, .output_seen = false};
}

std::vector<Fault> matrix()
{
    std::vector<Fault> rows;
    // Every wait before the menu, and the menu's own.
    for (std::size_t enters = 0; enters <= play::waits_before_menu + 1; ++enters) {
        rows.push_back({.what = "input ends after " + std::to_string(enters) + " Enters",
                        .script = repeat("\n", enters),
                        .as_unattended = true});
    }
    const std::string crlf_to_menu = repeat("\r\n", play::waits_before_menu);
    rows.insert(
        rows.end(),
        {
            refused("input ends inside an entry: 5", "5", "", nullptr),
            refused("input ends inside an entry: x", "x", "", nullptr),
            {.what = "input ends after a lone sign", .script = to_menu + "-"},
            {.what = "input ends after spaces", .script = to_menu + "   \t\v\f\r"},
            {.what = "input ends right after 3", .script = to_menu + "3", .answer = text::rest},
            {.what = "input from /dev/null", .as_unattended = true, .options = {.input = play::Input::dev_null}},
            {.what = "input closed", .as_unattended = true, .options = {.input = play::Input::closed}},
            {.what = "input a directory", .as_unattended = true, .options = {.input = play::Input::directory}},
            unseen("output to a pipe nobody reads", play::Input::dev_null, play::Output::broken_pipe),
            unseen("output to a full disk", play::Input::dev_null, play::Output::dev_full),
            unseen("output closed", play::Input::dev_null, play::Output::closed),
            unseen("input and output closed", play::Input::closed, play::Output::closed),
            refused_long("a 50 MB line of letters at the menu", "", "x", 50'000'000),
            refused_long("a number of ten million digits", "", "9", 10'000'000),
            refused_long("a negative number of ten million digits", "-", "9", 10'000'000),
            {.what = "100,000 entries in a row",
             .script = to_menu,
             .repeated = "4\n",
             .times = 100'000,
             .after = "3\n",
             .not_implemented = 100'000,
             .answer = text::rest},
            refused("NUL bytes at the menu", std::string("\0\0\n", 3), "1\n", text::explore),
            refused("bytes 0x80 to 0xFF at the menu", "\x80\xA0\xFF\xFE\n", "2\n", text::move),
            refused("a lone Shift_JIS lead byte at the menu", "\x81\n"),
            refused("a lead byte before a digit at the menu", std::string{'\x83', '3', '\n'}),
            {.what = "NUL, control and high bytes end waits like any key",
             .script = any_bytes + "3\n",
             .answer = text::rest},
            refused("CR LF line ends", "5\r\n", "3\r\n", text::rest, crlf_to_menu),
            refused("CR LF line ends with a letter", "x\r\n", "3\r\n", text::rest, crlf_to_menu),
            {.what = "CR LF line ends, input ending at the menu", .script = crlf_to_menu},
        });
    return rows;
}

void PrintTo(const Fault& f, std::ostream* out)
{
    *out << f.what;
}

// What a run that got no input at all writes: every page, the menu once, and
// the end notice.
const std::string& unattended()
{
    static const std::string output = play::output_without_input();
    return output;
}

class Faults : public testing::TestWithParam<Fault> {};

}  // namespace

TEST(FaultsUnattended, EndsWithTheMenuAndTheEndNotice)
{
    EXPECT_TRUE(unattended().ends_with(sjis(text::separator) + sjis(text::menu) + sjis(text::end_notice)));
}

TEST_P(Faults, EndsNormally)
{
    const Fault& f = GetParam();
    play::Game game = play::start(f.options);
    std::string out = play::take_output(game);
    if (game.input.is_open()) {
        out += play::send_until_read(game, f.script + repeat(f.repeated, f.times) + f.after);
        out += play::end_input(game);
    }
    EXPECT_EQ(play::exit_code(game), 0);
    out += play::take_output(game);
    EXPECT_EQ(game.error_output, "");
    if (!f.output_seen) {
        return;
    }
    EXPECT_EQ(out.rfind(sjis(text::title), 0), 0u);
    EXPECT_EQ(count(out, sjis(text::not_implemented)), f.not_implemented);
    const std::string ending = (f.answer != nullptr ? sjis(f.answer) : sjis(text::menu)) + sjis(text::end_notice);
    EXPECT_TRUE(out.ends_with(ending));
    EXPECT_EQ(count(out, sjis(text::end_notice)), 1u);
    if (f.as_unattended) {
        EXPECT_EQ(out, unattended());
    }
}

INSTANTIATE_TEST_SUITE_P(, Faults, testing::ValuesIn(matrix()), play::name_of<Fault>);

namespace {

// The game's peak memory (as the kernel counts it, in KiB) once it has
// answered a line of `length` letters at the menu.
long peak_after_a_line(std::size_t length)
{
    play::Game game = play::start();
    play::send_until_read(game, to_menu + std::string(length, 'x') + "\n");
    const long peak = play::peak_memory_kib(game);
    EXPECT_FALSE(game.exited);
    play::end_input(game);
    EXPECT_EQ(play::exit_code(game), 0);
    return peak;
}

}  // namespace

// Memory is judged against the game itself, never against a figure, so
// that it holds however large the process that runs the game: a line a
// hundred times longer must not cost even as much as the shorter line.
TEST(PosixFaults, NoMoreMemoryForALongerLine)
{
    const std::size_t shorter = 1'000'000;
    const long before = peak_after_a_line(shorter);
    const long after = peak_after_a_line(100 * shorter);
    EXPECT_LT(after - before, static_cast<long>(shorter / 1024)) << "KiB more for a line 100 times longer";
}
