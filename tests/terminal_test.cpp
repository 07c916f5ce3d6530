// The game on a pseudo-terminal: the screen that the echo of Enter lays out,
// and the encoding that the player's locale asks for.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "harness/encoding.h"
#include "harness/game.h"
#include "harness/names.h"
#include "harness/run.h"
#include "texts.h"

using play::crlf;
using play::sjis;

namespace {

// A full run on a terminal, one key at a time: the standard run.
std::string terminal_run(const std::vector<std::string>& environment)
{
    play::Game game = play::start({.terminal = true, .environment = environment});
    return play::play_all(game, play::standard_run());
}

std::vector<std::string> screen_lines(const std::string& screen)
{
    return play::lines(screen, "\r\n");
}

// Pins: after a page that ends its last line the echoed Enter leaves an empty
// line; after one that does not the next text starts right below.
TEST(PosixTerminal, EchoedEnterLaysOutThePages)
{
    const std::vector<std::string> pages = play::prologue_pages();
    ASSERT_EQ(pages.size(), play::prologue_length);
    const std::vector<std::string> lines = screen_lines(terminal_run({"LANG=C"}));
    // A text that starts at the beginning of screen line `start` leaves the
    // cursor on its own last screen line; the echoed Enter moves it one down.
    std::size_t start = screen_lines(crlf(sjis(text::title))).size();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const int page = static_cast<int>(p) + 1;
        SCOPED_TRACE("page " + std::to_string(page));
        const std::vector<std::string> own = screen_lines(crlf(pages[p]));
        const std::size_t next = start + own.size();
        ASSERT_LT(next, lines.size());
        for (std::size_t i = 0; i < own.size(); ++i) {
            EXPECT_EQ(lines[start + i], own[i]) << "screen line " << start + i;
        }
        const bool right_below = !pages[p].ends_with('\n');
        EXPECT_EQ(lines[next - 1].empty(), !right_below) << "the line above the next text";
        const std::string following =
            p + 1 < pages.size() ? screen_lines(crlf(pages[p + 1]))[0] : screen_lines(crlf(sjis(text::separator)))[0];
        EXPECT_EQ(lines[next], following) << "the next text";
        start = next;
    }
}

struct Locale {
    const char* what;
    std::vector<std::string> environment;
    bool utf8;
};

void PrintTo(const Locale& locale, std::ostream* out)
{
    *out << locale.what;
}

const std::vector<Locale> locales = {
    {"LANG C.UTF-8", {"LANG=C.UTF-8"}, true},
    {"LANG ja_JP.UTF-8", {"LANG=ja_JP.UTF-8"}, true},
    {"LC_CTYPE en_US.utf8", {"LC_CTYPE=en_US.utf8"}, true},
    {"LANG with a modifier", {"LANG=de_DE.UTF-8@euro"}, true},
    {"LC_CTYPE a bare UTF-8", {"LC_CTYPE=UTF-8"}, true},
    {"LC_ALL empty, LANG C.UTF-8", {"LC_ALL=", "LANG=C.UTF-8"}, true},
    {"LC_ALL before LANG", {"LC_ALL=ja_JP.UTF-8", "LANG=C"}, true},
    {"no locale, no IUTF8", {}, false},
    {"LANG C", {"LANG=C"}, false},
    {"LANG POSIX", {"LANG=POSIX"}, false},
    {"LC_ALL C before LANG C.UTF-8", {"LC_ALL=C", "LANG=C.UTF-8"}, false},
    {"LC_CTYPE C before LANG C.UTF-8", {"LC_CTYPE=C", "LANG=C.UTF-8"}, false},
    {"LANG ja_JP.SJIS", {"LANG=ja_JP.SJIS"}, false},
    {"LANG ja_JP.eucJP", {"LANG=ja_JP.eucJP"}, false},
    {"LANG en_US.UTF-16", {"LANG=en_US.UTF-16"}, false},
};

class PosixTerminalLocale : public testing::TestWithParam<Locale> {};

// Pins: a UTF-8 terminal gets UTF-8 (with the terminal's CR LF), any other
// locale gets the Shift_JIS bytes.
TEST_P(PosixTerminalLocale, TitleFollowsTheLocale)
{
    const Locale& locale = GetParam();
    play::Game game = play::start({.terminal = true, .environment = locale.environment});
    EXPECT_EQ(game.pending_output, crlf(locale.utf8 ? text::title : sjis(text::title)));
}

INSTANTIATE_TEST_SUITE_P(, PosixTerminalLocale, testing::ValuesIn(locales), play::name_of<Locale>);

}  // namespace

// Pins: the whole game, menu and answers included, reads as UTF-8 on a UTF-8 terminal.
TEST(PosixTerminal, WholeRunConvertedOnUtf8Terminal)
{
    std::string expected = crlf(text::title) + "\r\n";
    for (const std::string& page : play::prologue_pages()) {
        expected += crlf(play::utf8(page)) + "\r\n";
    }
    expected +=
        crlf(std::string(text::separator) + text::menu) + "3\r\n" + crlf(text::rest) + crlf(text::end_notice) + "\r\n";
    EXPECT_EQ(terminal_run({"LANG=C.UTF-8"}), expected);
}

// Pins: a pipe gets the exact Shift_JIS bytes whatever the locale says.
TEST(PosixTerminal, PipeStaysShiftJisUnderUtf8Locale)
{
    play::Game utf8_locale =
        play::start({.input = play::Input::dev_null, .environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"}});
    play::Game no_locale = play::start({.input = play::Input::dev_null});
    EXPECT_EQ(play::exit_code(utf8_locale), 0);
    EXPECT_EQ(play::exit_code(no_locale), 0);
    EXPECT_EQ(utf8_locale.pending_output, no_locale.pending_output);
    EXPECT_EQ(utf8_locale.pending_output.rfind(sjis(text::title), 0), 0u);
}

namespace {

struct Judged {
    const char* what;
    std::vector<std::string> environment;
    bool iutf8;
    bool output_piped;
    bool shows_utf8;
    bool types_utf8;
};

void PrintTo(const Judged& judged, std::ostream* out)
{
    *out << judged.what;
}

const std::vector<Judged> judged = {
    {"no locale, IUTF8", {}, true, false, true, true},
    {"empty locales, IUTF8", {"LC_ALL=", "LC_CTYPE=", "LANG="}, true, false, true, true},
    {"no locale, no IUTF8", {}, false, false, false, false},
    {"LC_ALL C over IUTF8", {"LC_ALL=C"}, true, false, false, false},
    {"LANG C over IUTF8", {"LANG=C"}, true, false, false, false},
    {"LANG en_US.UTF_8 without IUTF8", {"LANG=en_US.UTF_8"}, false, false, true, true},
    {"LC_CTYPE ja_JP.Utf8 with a modifier", {"LC_CTYPE=ja_JP.Utf8@cjknarrow"}, false, false, true, true},
    {"LANG C.UTF-8, output piped", {"LANG=C.UTF-8"}, false, true, false, true},
    {"no locale, IUTF8, output piped", {}, true, true, false, true},
};

class PosixTerminalCodeset : public testing::TestWithParam<Judged> {};

// Pins: where no locale is named at all (or only empty ones), the terminal's
// line discipline decides (IUTF8); a named locale decides by its codeset,
// compared as the C library compares names; and standard input is judged on
// its own, so keys typed at a UTF-8 terminal are read as UTF-8 even when
// standard output is a pipe. Typed in the form the game reads, あ and Enter
// end three waits.
TEST_P(PosixTerminalCodeset, LocaleOrLineDisciplineChoosesUtf8)
{
    const Judged& c = GetParam();
    const std::vector<std::string> pages = play::prologue_pages();
    play::Game game = play::start({.terminal = true,
                                   .terminal_utf8 = c.iutf8,
                                   .terminal_output_piped = c.output_piped,
                                   .environment = c.environment});
    const auto shown = [&](const std::string& text) {
        const std::string form = c.shows_utf8 ? text : sjis(text);
        return c.output_piped ? form : crlf(form);
    };
    EXPECT_EQ(play::take_output(game), shown(text::title));
    const std::string a = c.types_utf8 ? "あ" : sjis("あ");
    const std::string echo = c.output_piped ? "" : a + "\r\n";
    // On the terminal, each page starts as after its own Enter.
    const std::string turned = c.output_piped ? "" : "\n";
    EXPECT_EQ(play::send_until_read(game, a + "\r"),
              echo + shown(play::utf8(pages[0]) + turned + play::utf8(pages[1]) + turned + play::utf8(pages[2])));
}

INSTANTIATE_TEST_SUITE_P(, PosixTerminalCodeset, testing::ValuesIn(judged), play::name_of<Judged>);

}  // namespace
