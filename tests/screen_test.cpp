// What the console writes on each kind of output, in process: a pipe gets
// the texts as they are; a terminal gets them laid out for its width, with
// the line breaks that its modes keep its echo from showing, in one write per
// text; and a run ends on a fresh row of a terminal.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "fake_platform.h"
#include "harness/names.h"
#include "in_child.h"
#include "menu/menu_texts.h"
#include "scenario/scenario_texts.h"

using fake::in_child;

namespace {

// A sane terminal: it echoes what is typed, and its echo of Enter goes to the
// start of a fresh row.
Terminal terminal(Screen screen = {})
{
    Terminal sane;
    sane.screen = screen;
    sane.echo = {true, true, true};
    sane.ends_on_fresh_row = true;
    return sane;
}

Terminal with_echo(Terminal given, Echo echo)
{
    given.echo = echo;
    return given;
}

struct Case {
    const char* what;
    Terminal terminal;
    // What is typed, then taken by one wait, before the text; and what is
    // typed after it, then taken by one wait before the run closes.
    std::string typed;
    std::string after;
    // What comes out for the text (the end notice, unless `shown` is
    // another), and as the run closes.
    std::string text;
    std::string at_close;
    const Text* shown = &END_NOTICE;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

// The end notice, which leaves its last row open, as a pipe and as a
// terminal without output processing get it; and an answer, which ends its.
const std::string notice(END_NOTICE.shift_jis);
const std::string notice_crlf = [] {
    std::string crlf = notice;
    crlf.insert(crlf.find('\n'), "\r");
    return crlf;
}();
const std::string rest(ANSWER_REST.shift_jis);

const std::vector<Case> cases = {
    {"a pipe", {}, "\n", "\n", notice, ""},
    {"a pipe at end of input", {}, "", "", notice, ""},
    {"a terminal", terminal(), "\n", "\n", notice, ""},
    // Nothing typed after the text: the prompt would follow it on its row.
    {"a terminal at end of input", terminal(), "\n", "", notice, "\n"},
    {"a terminal whose closing wait takes a key", terminal(), "\nx", "", notice, "\n"},
    {"a terminal at end of input after a text that ends its row", terminal(), "\n", "", rest, "", &ANSWER_REST},
    {"a terminal that does not echo", with_echo(terminal(), {true, false, true}), "\n", "\n", "\n" + notice, "\n"},
    {"a terminal whose echo of LF does not return", with_echo(terminal({0, true}), {true, true, false}), "\n", "\n",
     "\r" + notice_crlf, "\r"},
    {"a raw terminal that does not echo", with_echo(terminal({0, true}), {true, false, false}), "\r", "\r",
     "\r\n" + notice_crlf, "\r\n"},
    {"a raw terminal that echoes a CR", with_echo(terminal({0, true}), {true, true, false}), "\r", "\r",
     "\r\n" + notice_crlf, "\r\n"},
    // Nobody types on a pipe: no echo is owed, but the prompt still needs a row.
    {"a terminal fed from a pipe", with_echo(terminal(), {false, false, false}), "\n", "\n", notice, "\n"},
};

class ScreenOutputs : public testing::TestWithParam<Case> {};

}  // namespace

// Pins: the text comes out whole in one write, after the line break that the
// terminal's echo left out, and the run closes on a fresh row of a terminal.
TEST_P(ScreenOutputs, OweWhatTheEchoLeftOut)
{
    const Case& c = GetParam();
    const std::string report = in_child([&] {
        fake::set_input({c.typed});
        // A pipe is no screen; each terminal is one.
        fake::set_output(c.terminal, c.terminal.ends_on_fresh_row);
        open_console();
        wait_key();
        write_text(*c.shown);
        std::vector<std::string> shown = fake::shown();
        fake::shown().clear();
        fake::set_input({c.after});
        wait_key();
        close_console();
        std::string seen = std::to_string(shown.size()) + "|" + (shown.empty() ? "" : shown.front()) + "|";
        for (const std::string& units : fake::shown()) {
            seen += units;
        }
        return seen;
    });
    EXPECT_EQ(report, "1|" + c.text + "|" + c.at_close);
}

INSTANTIATE_TEST_SUITE_P(, ScreenOutputs, testing::ValuesIn(cases), play::name_of<Case>);

// Pins: a line end is owed once, to the first text after it was typed, even
// when later waits take what came with it; a wait that took a key typed
// before the line end does not hide it.
TEST(Screens, OwedOnceToTheFirstTextAfterTyping)
{
    const std::string report = in_child([] {
        fake::set_input({"a\n"});
        fake::set_output(with_echo(terminal(), {true, false, true}), true);
        open_console();
        wait_key();
        write_text(END_NOTICE);
        wait_key();
        write_text(END_NOTICE);
        std::string seen;
        for (const std::string& units : fake::shown()) {
            seen += units + "|";
        }
        return seen;
    });
    EXPECT_EQ(report, "\n" + notice + "|" + notice + "|");
}

// Pins: on a terminal narrower than the menu's option line, the line comes
// out broken between options, the menu's empty lines after it as they were.
TEST(Screens, NarrowTerminalGetsRows)
{
    const std::string report = in_child([] {
        fake::set_input({});
        fake::set_output(terminal({80, false}), true);
        open_console();
        write_text(MENU_OPTIONS);
        return fake::shown().front();
    });
    const std::string options(MENU_OPTIONS.shift_jis);
    const std::size_t gap = options.rfind("\x81\x40");
    ASSERT_NE(gap, std::string::npos);
    EXPECT_EQ(report, options.substr(0, gap) + "\n" + options.substr(gap + 2));
}
