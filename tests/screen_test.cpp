// What the console writes on each kind of output, in process: a pipe gets
// the texts as they are, a write each; a terminal gets each text in one
// write, laid out for its width, with the line breaks that its modes keep its
// echo from showing, and two texts shown together (write_texts) in one write
// for both wherever they are laid out (a narrow or short screen, or a line
// break owed before them); and a run ends on a fresh row of a terminal.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "fake_platform.h"
#include "harness/names.h"
#include "in_child.h"
#include "menu/menu.h"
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

// Each terminal that two texts are shown on after two waits, with what
// comes out for each.
struct AfterTwoWaits {
    const char* what;
    Terminal terminal;
    bool on_screen;
    std::string first;
    std::string second;
};

void PrintTo(const AfterTwoWaits& c, std::ostream* out)
{
    *out << c.what;
}

const std::vector<AfterTwoWaits> after_two_waits = {
    {"a terminal", terminal(), true, notice, "\n" + notice},
    {"a terminal that does not echo", with_echo(terminal(), {true, false, true}), true, "\n" + notice, "\n" + notice},
    {"a raw terminal that does not echo", with_echo(terminal({0, true}), {true, false, false}), true,
     "\r\n" + notice_crlf, "\r\n" + notice_crlf},
    {"a terminal fed from a pipe", with_echo(terminal(), {false, false, false}), true, notice, notice},
    {"a pipe", {}, false, notice, notice},
};

class TextsAfterWaits : public testing::TestWithParam<AfterTwoWaits> {};

// Pins: "a" and Enter end two waits; the text after the first starts where
// the echo of the line end leaves the cursor, or on a fresh row where it
// shows none, and the text after the second, whose wait took the line end
// that came with the first, starts where that wait's own Enter would have
// put it: a row below. Only for what is typed on that terminal.
TEST_P(TextsAfterWaits, StartWhereTheirOwnEnterWouldLeaveThem)
{
    const AfterTwoWaits& c = GetParam();
    const std::string report = in_child([&] {
        fake::set_input({"a\n"});
        fake::set_output(c.terminal, c.on_screen);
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
    EXPECT_EQ(report, c.first + "|" + c.second + "|");
}

INSTANTIATE_TEST_SUITE_P(, TextsAfterWaits, testing::ValuesIn(after_two_waits), play::name_of<AfterTwoWaits>);

// Pins: a line that the menu throws away is no wait: the menu shown again
// after its answer comes right below it, as it came the first time.
TEST(Screens, DiscardedLineOwesNothing)
{
    const std::string report = in_child([] {
        fake::set_input({"x\n", "3\n"});
        fake::set_output(terminal(), true);
        open_console();
        run_action_menu();
        std::string seen;
        for (const std::string& units : fake::shown()) {
            seen += units;
        }
        return seen;
    });
    const std::string menu = std::string(MENU_HEADLINE.shift_jis) + std::string(MENU_OPTIONS.shift_jis);
    EXPECT_EQ(report, menu + std::string(ANSWER_NOT_IMPLEMENTED.shift_jis) + menu + rest);
}

// A screen height, and the empty lines the menu shows on it between its
// question and its options, and between its options and the cursor's row.
struct Height {
    std::size_t rows;
    std::size_t between;
    std::size_t after;
};

void PrintTo(const Height& c, std::ostream* out)
{
    *out << c.rows << " rows";
}

// The menu's own empty lines, where a screen has the rows for them.
constexpr std::size_t MENU_BETWEEN = 7;
constexpr std::size_t MENU_AFTER = 4;

class MenuOnScreens : public testing::TestWithParam<Height> {};

// Pins: below the separator, the menu's question and options, laid out for
// 80 columns, come in one write; on a screen with the rows for all of it, or
// of unknown height, as they are; on a shorter one, with each run of empty lines shortened in
// proportion, none below one, so that the separator, the question, the
// options and the cursor's row fill the screen; and where even that does
// not fit, every run is one.
TEST_P(MenuOnScreens, KeepTheQuestionInView)
{
    const Height& c = GetParam();
    const std::string report = in_child([&] {
        fake::set_input({"\n"});
        fake::set_output(terminal({80, false, c.rows}), true);
        open_console();
        wait_key();
        write_text(SEPARATOR_LINE);
        write_texts(MENU_HEADLINE, MENU_OPTIONS);
        return fake::shown().size() == 2 ? fake::shown().back() : "not two writes";
    });
    // The block's rows: the question, empty rows, the options' two rows at
    // 80 columns, empty rows and the cursor's.
    std::vector<std::string> rows(1);
    for (const char unit : report) {
        if (unit == '\n') {
            rows.emplace_back();
        } else {
            rows.back() += unit;
        }
    }
    ASSERT_EQ(rows.size(), 1 + c.between + 2 + c.after + 1) << report;
    EXPECT_EQ(rows[0] + "\n", MENU_HEADLINE.shift_jis.substr(0, rows[0].size() + 1));
    EXPECT_TRUE(rows[1 + c.between].starts_with("1.")) << report;
    EXPECT_TRUE(rows[2 + c.between].starts_with("7.")) << report;
    EXPECT_TRUE(
        std::string(MENU_OPTIONS.shift_jis).starts_with(rows[1 + c.between] + "\x81\x40" + rows[2 + c.between]));
}

INSTANTIATE_TEST_SUITE_P(, MenuOnScreens,
                         testing::Values(Height{0, MENU_BETWEEN, MENU_AFTER}, Height{24, MENU_BETWEEN, MENU_AFTER},
                                         Height{16, MENU_BETWEEN, MENU_AFTER}, Height{13, 5, 3}, Height{10, 3, 2},
                                         Height{7, 1, 1}, Height{5, 1, 1}),
                         [](const testing::TestParamInfo<Height>& param) {
                             return std::to_string(param.param.rows) + "Rows";
                         });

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
