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
    // Ctrl-D ends the wait and echoes nothing: the text starts as after the
    // Enter that the wait stood for.
    {"a terminal whose wait met end of input", terminal(), "", "", "\n" + notice, "\n"},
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
// out broken at one of the gaps between options, the menu's empty lines
// after it as they were.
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
    const std::size_t row_break = report.find('\n');
    ASSERT_LT(row_break, options.find('\n'));
    EXPECT_EQ(report.substr(0, row_break) + "\x81\x40" + report.substr(row_break + 1), options) << report;
}

namespace {

// A screen that changes size while the game waits, and what was shown on it
// since the last line typed. The same steps are played on the new screen
// from the start, to compare with.
struct Change {
    const char* what;
    Screen before;
    Screen after;
    // What is typed before the screen changes, a delivery a line.
    std::vector<std::string> typed;
    void (*steps)();
    // Whether more was shown since that line than is shown again.
    bool too_much = false;
};

void PrintTo(const Change& c, std::ostream* out)
{
    *out << c.what;
}

// A wide screen, and narrower or shorter ones.
constexpr Screen WIDE{80, false, 24};
constexpr Screen NARROW{30, false, 24};

void title_and_two_pages()
{
    write_text(TITLE_SCREEN);
    wait_key();
    write_text(PROLOGUE_PAGES[0]);
    wait_key();
    write_text(PROLOGUE_PAGES[1]);
    wait_key();
}

void ten_pages()
{
    wait_key();
    for (std::size_t page = 0; page < 10; ++page) {
        write_text(PROLOGUE_PAGES[page]);
        wait_key();
    }
}

const std::vector<Change> changes = {
    {"the title on a narrower screen",
     WIDE,
     {20, false, 24},
     {},
     [] {
         write_text(TITLE_SCREEN);
         wait_key();
     }},
    {"two pages that one line turned, on a narrower screen", WIDE, NARROW, {"a\n"}, title_and_two_pages},
    {"the separator and the menu on a narrower, shorter screen",
     WIDE,
     {40, false, 9},
     {"\n"},
     [] {
         wait_key();
         write_text(SEPARATOR_LINE);
         write_texts(MENU_HEADLINE, MENU_OPTIONS);
         std::int32_t choice = 0;
         read_choice(choice);
     }},
    {"the menu, an answer and the menu again on a wider, shorter screen",
     NARROW,
     {80, false, 10},
     {"\n", "0 4\n"},
     [] {
         wait_key();
         run_action_menu();
     }},
    {"ten pages that one line turned", WIDE, NARROW, {"aaaaaaaaa\n"}, ten_pages, true},
};

class ScreenChanges : public testing::TestWithParam<Change> {};

std::string joined(const std::vector<std::string>& units, std::size_t from)
{
    std::string all;
    for (std::size_t at = from; at < units.size(); ++at) {
        all += units[at];
    }
    return all;
}

}  // namespace

// Pins: where the screen changes while the game waits, what was shown since
// the last line typed comes again, laid out for the new screen as the steps
// played on it from the start lay it out; more than the console keeps comes
// not at all, and the screen stays as it is.
TEST_P(ScreenChanges, ShowAgainWhatCameSinceTheLastLine)
{
    const Change& c = GetParam();
    const std::string again = in_child([&] {
        std::vector<std::string> typed = c.typed;
        typed.push_back(fake::SCREEN_CHANGE);
        fake::set_input(typed);
        fake::set_output(terminal(c.before), true);
        fake::set_changed_screen(terminal(c.after));
        open_console();
        c.steps();
        return joined(fake::shown(), fake::shown_at_change());
    });
    const std::string on_new_screen = in_child([&] {
        fake::set_input(c.typed);
        fake::set_output(terminal(c.after), true);
        open_console();
        c.steps();
        return joined(fake::shown(), c.typed.empty() ? 0 : fake::shown_at_input());
    });
    if (c.too_much) {
        EXPECT_EQ(again, "");
    } else {
        EXPECT_EQ(again, on_new_screen);
    }
}

INSTANTIATE_TEST_SUITE_P(, ScreenChanges, testing::ValuesIn(changes), play::name_of<Change>);
