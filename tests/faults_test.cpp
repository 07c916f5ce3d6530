// The fault matrix: every way the world around the game can go wrong, one row
// each. Whatever happens, the game exits 0, writes nothing on standard error,
// ends its output (where output still works) with the end notice, answers
// each bad line at most once, and stays small.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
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

std::vector<Fault> matrix()
{
    std::vector<Fault> rows;
    // Every wait before the menu, and the menu's own.
    for (std::size_t enters = 0; enters <= play::waits_before_menu + 1; ++enters) {
        rows.push_back({.what = "input ends after " + std::to_string(enters) + " Enters",
                        .script = repeat("\n", enters),
                        .as_unattended = true});
    }
    rows.insert(
        rows.end(),
        {
            {.what = "input ends inside an entry: 5", .script = to_menu + "5", .not_implemented = 1},
            {.what = "input ends inside an entry: x", .script = to_menu + "x", .not_implemented = 1},
            {.what = "input ends after a lone sign", .script = to_menu + "-"},
            {.what = "input ends after spaces", .script = to_menu + "   \t\v\f\r"},
            {.what = "input ends right after 3", .script = to_menu + "3", .answer = text::rest},
            {.what = "input from /dev/null", .as_unattended = true, .options = {.input = play::Input::dev_null}},
            {.what = "input closed", .as_unattended = true, .options = {.input = play::Input::closed}},
            {.what = "input a directory", .as_unattended = true, .options = {.input = play::Input::directory}},
            {.what = "output to a pipe nobody reads",
             .options = {.input = play::Input::dev_null, .output = play::Output::broken_pipe},
             .output_seen = false},
            {.what = "output to a full disk",
             .options = {.input = play::Input::dev_null, .output = play::Output::dev_full},
             .output_seen = false},
            {.what = "output closed",
             .options = {.input = play::Input::dev_null, .output = play::Output::closed},
             .output_seen = false},
            {.what = "input and output closed",
             .options = {.input = play::Input::closed, .output = play::Output::closed},
             .output_seen = false},
            {.what = "a 50 MB line of letters at the menu",
             .script = to_menu,
             .repeated = "x",
             .times = 50'000'000,
             .after = "\n3\n",
             .not_implemented = 1,
             .answer = text::rest},
            {.what = "a number of ten million digits",
             .script = to_menu,
             .repeated = "9",
             .times = 10'000'000,
             .after = "\n3\n",
             .not_implemented = 1,
             .answer = text::rest},
            {.what = "a negative number of ten million digits",
             .script = to_menu + "-",
             .repeated = "9",
             .times = 10'000'000,
             .after = "\n3\n",
             .not_implemented = 1,
             .answer = text::rest},
            {.what = "100,000 entries in a row",
             .script = to_menu,
             .repeated = "4\n",
             .times = 100'000,
             .after = "3\n",
             .not_implemented = 100'000,
             .answer = text::rest},
            {.what = "NUL bytes at the menu",
             .script = to_menu + std::string("\0\0\n", 3) + "1\n",
             .not_implemented = 1,
             .answer = text::explore},
            {.what = "bytes 0x80 to 0xFF at the menu",
             .script = to_menu + "\x80\xA0\xFF\xFE\n2\n",
             .not_implemented = 1,
             .answer = text::move},
            {.what = "a lone Shift_JIS lead byte at the menu",
             .script = to_menu + "\x81\n3\n",
             .not_implemented = 1,
             .answer = text::rest},
            {.what = "a lead byte before a digit at the menu",
             .script = to_menu + std::string{'\x83', '3', '\n'} + "3\n",
             .not_implemented = 1,
             .answer = text::rest},
            {.what = "NUL, control and high bytes end waits like any key",
             .script = any_bytes + "3\n",
             .answer = text::rest},
            {.what = "CR LF line ends",
             .script = repeat("\r\n", play::waits_before_menu) + "5\r\n3\r\n",
             .not_implemented = 1,
             .answer = text::rest},
            {.what = "CR LF line ends with a letter",
             .script = repeat("\r\n", play::waits_before_menu) + "x\r\n3\r\n",
             .not_implemented = 1,
             .answer = text::rest},
            {.what = "CR LF line ends, input ending at the menu", .script = repeat("\r\n", play::waits_before_menu)},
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
    [[maybe_unused]] long peak = -1;
    if (game.input.is_open()) {
        out += play::send_until_read(game, f.script + repeat(f.repeated, f.times) + f.after);
        peak = play::peak_memory_kib(game);
        out += play::end_input(game);
    }
    EXPECT_EQ(play::exit_code(game), 0);
    out += play::take_output(game);
    EXPECT_EQ(game.error_output, "");
#ifndef VARNESHIKA_SANITIZED
    if (peak >= 0) {
        EXPECT_LT(peak, 16 * 1024) << "KiB";
    }
#endif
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
