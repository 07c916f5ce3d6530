// The game on a pseudo-terminal: the screen that the echo of Enter lays out,
// and the encoding that the player's locale asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/encoding.h"
#include "harness/game.h"
#include "harness/run.h"
#include "texts.h"

using play::crlf;
using play::sjis;

namespace {

// A full run on a terminal, one key at a time: the standard run.
std::string terminal_run(const std::vector<std::string>& environment)
{
    play::Game game = play::start({.terminal = true, .environment = environment});
    std::string screen = play::take_output(game);
    for (const std::string& step : play::standard_run()) {
        screen += play::send_until_read(game, step);
    }
    EXPECT_EQ(play::exit_code(game), 0);
    EXPECT_EQ(game.error_output, "");
    return screen + play::take_output(game);
}

std::vector<std::string> screen_lines(const std::string& screen)
{
    return play::lines(screen, "\r\n");
}

}  // namespace

// Pins: after a page that ends its last line the echoed Enter leaves an empty
// line; after one that does not the next text starts right below.
TEST(Terminal, EchoedEnterLaysOutThePages)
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

// Pins: a UTF-8 terminal gets UTF-8 (with the terminal's CR LF), any other
// locale gets the Shift_JIS bytes.
TEST(Terminal, TitleFollowsTheLocale)
{
    struct Case {
        std::vector<std::string> environment;
        bool utf8;
    };
    const Case cases[] = {
        {{"LANG=C.UTF-8"}, true},
        {{"LANG=ja_JP.UTF-8"}, true},
        {{"LC_CTYPE=en_US.utf8"}, true},
        {{"LANG=de_DE.UTF-8@euro"}, true},
        {{"LC_CTYPE=UTF-8"}, true},
        {{"LC_ALL=", "LANG=C.UTF-8"}, true},
        {{"LC_ALL=ja_JP.UTF-8", "LANG=C"}, true},
        {{}, false},
        {{"LANG=C"}, false},
        {{"LANG=POSIX"}, false},
        {{"LC_ALL=C", "LANG=C.UTF-8"}, false},
        {{"LC_CTYPE=C", "LANG=C.UTF-8"}, false},
        {{"LANG=ja_JP.SJIS"}, false},
        {{"LANG=ja_JP.eucJP"}, false},
        {{"LANG=en_US.UTF-16"}, false},
    };
    for (const Case& c : cases) {
        std::string names;
        for (const auto& e : c.environment) {
            names += e + " ";
        }
        SCOPED_TRACE(names);
        play::Game game = play::start({.terminal = true, .environment = c.environment});
        EXPECT_EQ(game.pending_output, crlf(c.utf8 ? text::title : sjis(text::title)));
    }
}

// Pins: the whole game, menu and answers included, reads as UTF-8 on a UTF-8 terminal.
TEST(Terminal, WholeRunConvertedOnUtf8Terminal)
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
TEST(Terminal, PipeStaysShiftJisUnderUtf8Locale)
{
    play::Game utf8_locale =
        play::start({.input = play::Input::dev_null, .environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"}});
    play::Game no_locale = play::start({.input = play::Input::dev_null});
    EXPECT_EQ(play::exit_code(utf8_locale), 0);
    EXPECT_EQ(play::exit_code(no_locale), 0);
    EXPECT_EQ(utf8_locale.pending_output, no_locale.pending_output);
    EXPECT_EQ(utf8_locale.pending_output.rfind(sjis(text::title), 0), 0u);
}

// Pins: where no locale is named at all (or only empty ones), the terminal's
// line discipline decides (IUTF8); a named locale decides by its codeset,
// compared as the C library compares names; and standard input is judged on
// its own, so keys typed at a UTF-8 terminal are read as UTF-8 even when
// standard output is a pipe. Typed in the form the game reads, あ and Enter
// end three waits.
TEST(Terminal, LocaleOrLineDisciplineChoosesUtf8)
{
    struct Case {
        std::vector<std::string> environment;
        bool iutf8;
        bool output_piped;
        bool shows_utf8;
        bool types_utf8;
    };
    const Case cases[] = {
        {{}, true, false, true, true},
        {{"LC_ALL=", "LC_CTYPE=", "LANG="}, true, false, true, true},
        {{}, false, false, false, false},
        {{"LC_ALL=C"}, true, false, false, false},
        {{"LANG=C"}, true, false, false, false},
        {{"LANG=en_US.UTF_8"}, false, false, true, true},
        {{"LC_CTYPE=ja_JP.Utf8@cjknarrow"}, false, false, true, true},
        {{"LANG=C.UTF-8"}, false, true, false, true},
        {{}, true, true, false, true},
    };
    const std::vector<std::string> pages = play::prologue_pages();
    for (const Case& c : cases) {
        std::string names;
        for (const auto& e : c.environment) {
            names += e + " ";
        }
        SCOPED_TRACE(names + (c.iutf8 ? "IUTF8" : "no IUTF8") + (c.output_piped ? ", output piped" : ""));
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
        EXPECT_EQ(play::send_until_read(game, a + "\r"),
                  echo + shown(play::utf8(pages[0]) + play::utf8(pages[1]) + play::utf8(pages[2])));
    }
}
