// The game on terminals that are narrower than its texts, or that were left
// without echo or output processing, played end to end on a pseudo-terminal:
// every row fits, nothing is lost, the screen is the one that the
// transcripts pin for its size, and the one a sane terminal wide enough for
// every line would show, rows apart.
#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdlib>
#include <cwchar>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/encoding.h"
#include "harness/game.h"
#include "harness/names.h"
#include "harness/run.h"
#include "harness/screen.h"
#include "texts.h"

using play::crlf;
using play::sjis;

namespace {

const std::vector<std::string> script = play::standard_run();

std::vector<std::string> environment_for(bool utf8)
{
    return {utf8 ? "LANG=C.UTF-8" : "LC_ALL=C"};
}

// The columns a row takes on the terminal: a byte each in code page 932, as
// wcwidth counts them in UTF-8.
std::size_t columns_of(const std::string& row, bool utf8)
{
    if (!utf8) {
        return row.size();
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::wstring wide(row.size(), L'\0');
    wide.resize(std::mbstowcs(wide.data(), row.c_str(), wide.size()));
    return static_cast<std::size_t>(wcswidth(wide.c_str(), wide.size()));
}

// The characters of a run's output, each as its bytes.
std::vector<std::string_view> characters_of(std::string_view output, bool utf8)
{
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < output.size();) {
        const auto lead = static_cast<unsigned char>(output[at]);
        const std::size_t length = utf8 ? (lead < 0x80   ? 1
                                           : lead < 0xE0 ? 2
                                           : lead < 0xF0 ? 3
                                                         : 4)
                                        : ((lead >= 0x81 && lead <= 0x9F) || lead >= 0xE0 ? 2 : 1);
        characters.push_back(output.substr(at, length));
        at += length;
    }
    return characters;
}

// What is left of a run's output once line breaks and spaces are taken out:
// what a layout may move, but never lose.
std::string letters(std::string_view output, bool utf8)
{
    const std::string space = utf8 ? "　" : sjis("　");
    std::string kept;
    for (const std::string_view character : characters_of(output, utf8)) {
        if (character != "\r" && character != "\n" && character != " " && character != space) {
            kept += character;
        }
    }
    return kept;
}

// A run's output as a screen `columns` wide shows its rules (its rows of one
// repeated character, as the separator): cut to the width.
std::string rules_cut(std::string_view output, std::size_t columns, bool utf8)
{
    std::string cut;
    const char* line_end = "";
    for (const std::string& row : play::lines(output, "\r\n")) {
        const std::vector<std::string_view> characters = characters_of(row, utf8);
        const bool rule = characters.size() > 1 && std::count(characters.begin(), characters.end(), characters[0]) ==
                                                       static_cast<std::ptrdiff_t>(characters.size());
        std::string kept;
        for (const std::string_view character : characters) {
            if (rule && columns_of(kept + std::string(character), utf8) > columns) {
                break;
            }
            kept += character;
        }
        cut += line_end + kept;
        line_end = "\r\n";
    }
    return cut;
}

struct Width {
    std::string what;
    play::Size size;
    bool utf8;
};

void PrintTo(const Width& w, std::ostream* out)
{
    *out << w.what;
}

// Every size that the transcripts pin a screen at, in UTF-8, and two in code
// page 932, whose columns are its bytes.
std::vector<Width> widths()
{
    const auto of = [](play::Size size, const char* encoding) {
        return std::to_string(size.columns) + "x" + std::to_string(size.rows) + " in " + encoding;
    };
    std::vector<Width> all;
    for (const play::Size size : play::screen_sizes) {
        all.push_back({of(size, "UTF-8"), size, true});
    }
    for (const play::Size size : {play::Size{80, 24}, play::Size{40, 20}}) {
        all.push_back({of(size, "code page 932"), size, false});
    }
    return all;
}

class PosixNarrowTerminal : public testing::TestWithParam<Width> {};

}  // namespace

// Pins: a whole run on a terminal narrower than the texts: every row of
// every step fits the width, the run says all that it says on a wide
// terminal, rows apart, its rules cut to the width, and the screen it leaves
// is the transcript's for that size, row for row.
TEST_P(PosixNarrowTerminal, EveryRowFits)
{
    const Width& w = GetParam();
    const std::size_t columns = w.size.columns;
    play::Game narrow = play::start(
        {.terminal = true, .columns = w.size.columns, .rows = w.size.rows, .environment = environment_for(w.utf8)});
    const std::vector<std::string> steps = play::play_steps(narrow, script);
    play::Game wide = play::start({.terminal = true, .environment = environment_for(w.utf8)});
    const std::vector<std::string> wide_steps = play::play_steps(wide, script);
    ASSERT_EQ(steps.size(), wide_steps.size());
    std::string stream;
    for (std::size_t step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        for (const std::string& row : play::lines(steps[step], "\r\n")) {
            EXPECT_LE(columns_of(row, w.utf8), columns) << row;
        }
        EXPECT_EQ(letters(steps[step], w.utf8), letters(rules_cut(wide_steps[step], columns, w.utf8), w.utf8));
        stream += steps[step];
    }
    std::vector<std::string> pinned = play::transcript_rows(play::screen_name(w.size));
    if (!w.utf8) {
        for (std::string& row : pinned) {
            row = sjis(row);
        }
    }
    EXPECT_EQ(play::screen_rows(stream), pinned);
}

INSTANTIATE_TEST_SUITE_P(, PosixNarrowTerminal, testing::ValuesIn(widths()), play::name_of<Width>);

// Pins: at 80 columns, the size most terminals open at, the menu's option
// line breaks into two rows of even width, before its fifth option.
TEST(PosixNarrowScreen, MenuAtEightyColumns)
{
    play::Game game = play::start({.terminal = true, .columns = 80, .environment = {"LANG=C.UTF-8"}});
    std::string shown;
    for (std::size_t wait = 0; wait < play::waits_before_menu; ++wait) {
        shown = play::send_until_read(game, "\n");
    }
    std::string menu = text::menu;
    menu.replace(menu.find("　5."), std::string_view("　").size(), "\n");
    EXPECT_EQ(shown, "\r\n" + crlf(text::separator + menu));
}

namespace {

struct Modes {
    const char* what;
    play::Options options;
};

void PrintTo(const Modes& m, std::ostream* out)
{
    *out << m.what;
}

const std::vector<Modes> modes = {
    {"echo off", {.terminal = true, .local_modes_off = ECHO, .environment = {"LANG=C.UTF-8"}}},
    {"no output processing", {.terminal = true, .output_modes_off = OPOST, .environment = {"LANG=C.UTF-8"}}},
    {"no LF to CR LF", {.terminal = true, .output_modes_off = ONLCR, .environment = {"LANG=C.UTF-8"}}},
    {"raw, echo off", {.terminal = true, .raw_terminal = true, .environment = {"LANG=C.UTF-8"}}},
    {"echo off, 40 columns",
     {.terminal = true, .columns = 40, .local_modes_off = ECHO, .environment = {"LANG=C.UTF-8"}}},
};

class PosixTerminalModes : public testing::TestWithParam<Modes> {};

}  // namespace

// Pins: a terminal left without echo or output processing shows the screen
// that a sane terminal of its width shows for the same run, row for row.
TEST_P(PosixTerminalModes, ShowTheSaneScreen)
{
    const Modes& m = GetParam();
    play::Options sane_options = {.terminal = true, .columns = m.options.columns, .environment = {"LANG=C.UTF-8"}};
    play::Game sane = play::start(sane_options);
    std::string sane_screen;
    const bool echoes = (m.options.local_modes_off & ECHO) == 0 && !m.options.raw_terminal;
    const std::vector<std::string> sane_steps = play::play_steps(sane, script);
    for (std::size_t step = 0; step < sane_steps.size(); ++step) {
        // Without echo, what was typed before Enter never shows.
        const std::size_t typed = step == 0 || echoes ? 0 : script[step - 1].size() - 1;
        sane_screen += sane_steps[step].substr(typed);
    }
    play::Game game = play::start(m.options);
    // A raw terminal's Enter is a CR.
    std::vector<std::string> keys = script;
    if (m.options.raw_terminal) {
        for (std::string& key : keys) {
            key.back() = '\r';
        }
    }
    EXPECT_EQ(play::screen_rows(play::play_all(game, keys)), play::screen_rows(sane_screen));
}

INSTANTIATE_TEST_SUITE_P(, PosixTerminalModes, testing::ValuesIn(modes), play::name_of<Modes>);

// Pins: the width is read again before every text: a window made narrower
// mid-run gets the next text in the rows that a window of that width from
// the start gets.
TEST(PosixNarrowScreen, ResizedMidRun)
{
    const auto first_pages = [](unsigned short columns, unsigned short resized) {
        play::Game game = play::start({.terminal = true, .columns = columns, .environment = {"LANG=C.UTF-8"}});
        std::vector<std::string> pages{play::send_until_read(game, "\n")};
        play::resize(game, resized);
        pages.push_back(play::send_until_read(game, "\n"));
        return pages;
    };
    const std::vector<std::string> resized = first_pages(80, 40);
    const std::vector<std::string> wide = first_pages(80, 80);
    const std::vector<std::string> narrow = first_pages(40, 40);
    EXPECT_EQ(resized[0], wide[0]);
    ASSERT_NE(wide[1], narrow[1]) << "the second page must need other rows at 40 columns than at 80";
    EXPECT_EQ(resized[1], narrow[1]);
}

// Pins: when the closing waits take what was typed after the number, the
// game ends the end notice's line itself, so that the shell's prompt starts
// on a row of its own; when the player's Enter ends it, it adds nothing.
TEST(PosixTerminal, EndsOnAFreshRow)
{
    for (const std::string& last : {std::string("3 \n"), std::string("3\n")}) {
        SCOPED_TRACE(last);
        play::Game game = play::start({.terminal = true, .environment = {"LANG=C.UTF-8"}});
        std::vector<std::string> keys(play::waits_before_menu, "\n");
        keys.push_back(last);
        if (last == "3\n") {
            keys.push_back("\n");
        }
        const std::string whole = play::play_all(game, keys);
        EXPECT_TRUE(whole.ends_with(play::lines(text::end_notice).back() + "\r\n")) << whole.substr(whole.size() - 60);
    }
}
