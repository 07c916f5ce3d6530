// What typing ends, on every path a player types on: a UTF-8 terminal, one
// left raw, a code page 932 terminal fed Shift_JIS, and a pipe. A wait takes
// one byte, and a typed character counts as its code page 932 bytes whatever
// form the terminal types it in, so each row of the typing table
// (transcripts/typing.tsv) ends the same waits everywhere.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/encoding.h"
#include "harness/game.h"
#include "harness/names.h"
#include "harness/run.h"
#include "texts.h"

using play::crlf;
using play::sjis;

namespace {

struct Path {
    const char* name;
    play::Options options;
    // The terminal types and shows UTF-8 (else code page 932).
    bool utf8;
    // The terminal's line discipline holds typing until Enter and echoes it,
    // and shows each LF as CR LF.
    bool line_mode;
    // A terminal left raw: it neither echoes nor maps LF to CR LF, so the game
    // writes CR LF, and the line break that an echo of Enter would have shown.
    bool raw;
    // What the Enter key sends.
    const char* enter;
};

// The paths of one run of the table: the terminals, which only a POSIX
// build has, and the pipe, which every build has.
const std::vector<Path> terminals = {
    {"a UTF-8 terminal", {.terminal = true, .environment = {"LANG=C.UTF-8"}}, true, true, false, "\r"},
    {"a raw UTF-8 terminal",
     {.terminal = true, .raw_terminal = true, .environment = {"LANG=C.UTF-8"}},
     true,
     false,
     true,
     "\r"},
    {"a code page 932 terminal", {.terminal = true, .environment = {"LC_ALL=C"}}, false, true, false, "\r"},
};
const std::vector<Path> pipes = {{"a pipe", {}, false, false, false, "\n"}};

// A text as the path shows it (text: UTF-8).
std::string shown(const Path& path, const std::string& text)
{
    const std::string form = path.utf8 ? text : sjis(text);
    return path.line_mode || path.raw ? crlf(form) : form;
}

// What the game writes before the first text after a typed line end: on a
// raw terminal, the line break that no echo showed.
std::string owed(const Path& path)
{
    return path.raw ? "\r\n" : "";
}

// What the game writes as it exits after a last text that nothing typed has
// ended: a line break, on a terminal, for the shell's prompt.
std::string fresh_row(const Path& path)
{
    return path.line_mode || path.raw ? "\r\n" : "";
}

// What the game writes before a text whose wait took a key but no line end
// since the last text: on a terminal, the line break that the wait's own
// Enter would have shown.
std::string turned(const Path& path)
{
    return path.line_mode || path.raw ? "\r\n" : "";
}

// Types `keys` and then Enter, and returns what the game showed meanwhile
// (with the terminal's echo, where it echoes).
std::string type_line(play::Game& game, const Path& path, const std::string& keys, bool byte_by_byte = false)
{
    std::string out;
    if (byte_by_byte) {
        for (const char key : keys) {
            // A terminal in line mode hands nothing over before Enter.
            out += path.line_mode ? play::send_until_idle(game, std::string(1, key))
                                  : play::send_until_read(game, std::string(1, key));
        }
        return out + play::send_until_read(game, path.enter);
    }
    return play::send_until_read(game, keys + path.enter);
}

// What a line mode terminal echoes for `keys` and Enter.
std::string echo(const Path& path, const std::string& keys)
{
    return path.line_mode ? keys + "\r\n" : "";
}

// A row of the typing table on one path.
struct Typed {
    std::string what;
    play::TypedLine row;
    Path path;
};

void PrintTo(const Typed& typed, std::ostream* out)
{
    *out << typed.what;
}

// The rows of the table that name `table_path`, on each of `paths`.
std::vector<Typed> table_on(std::string_view table_path, const std::vector<Path>& paths)
{
    std::vector<Typed> cases;
    for (const play::TypedLine& row : play::typing_table(table_path)) {
        for (const Path& path : paths) {
            cases.push_back({row.what + " on " + path.name, row, path});
        }
    }
    return cases;
}

// Pins: the row's line, with its Enter, ends exactly its waits, and the next
// Enter exactly one more.
void typed_then_enter(const Typed& typed)
{
    const play::TypedLine& row = typed.row;
    const Path& path = typed.path;
    const std::vector<std::string> pages = play::prologue_pages();
    ASSERT_LT(row.waits, pages.size()) << "the prologue has fewer waits than the row ends";
    play::Game game = play::start(path.options);
    EXPECT_EQ(play::take_output(game), shown(path, text::title));
    const std::string& keys = path.utf8 ? row.utf8 : row.code_page_932;
    // The first page comes after the line that was typed; each later one
    // starts a row below, as after its own Enter.
    std::string released;
    for (std::size_t page = 0; page < row.waits; ++page) {
        released += (page == 0 ? owed(path) : turned(path)) + shown(path, play::utf8(pages[page]));
    }
    EXPECT_EQ(type_line(game, path, keys, row.byte_by_byte), echo(path, keys) + released);
    ASSERT_FALSE(game.exited);
    EXPECT_EQ(type_line(game, path, ""), echo(path, "") + owed(path) + shown(path, play::utf8(pages[row.waits])));
}

// At the menu: a full-width digit is no number, and the characters after a
// number are left for the closing waits, two bytes each.
void typed_at_the_menu(const Path& path, bool full_width)
{
    const std::string full_width_three = path.utf8 ? "３" : sjis("３");
    const std::string three_a = path.utf8 ? "3あ" : "3" + sjis("あ");
    play::Game game = play::start(path.options);
    std::string out;
    for (std::size_t wait = 0; wait < play::waits_before_menu; ++wait) {
        out = type_line(game, path, "");
    }
    EXPECT_EQ(out, echo(path, "") + owed(path) + shown(path, std::string(text::separator) + text::menu));
    if (full_width) {
        EXPECT_EQ(type_line(game, path, full_width_three),
                  echo(path, full_width_three) + owed(path) +
                      shown(path, std::string(text::not_implemented) + text::menu));
        ASSERT_FALSE(game.exited);
        EXPECT_EQ(type_line(game, path, "3"),
                  echo(path, "3") + owed(path) + shown(path, std::string(text::rest) + text::end_notice));
        ASSERT_FALSE(game.exited);
        EXPECT_EQ(type_line(game, path, ""), echo(path, "") + owed(path));
    } else {
        // The closing waits take the character after the 3: nothing typed
        // ends the end notice's line.
        EXPECT_EQ(type_line(game, path, three_a), echo(path, three_a) + owed(path) +
                                                      shown(path, std::string(text::rest) + text::end_notice) +
                                                      fresh_row(path));
    }
    EXPECT_EQ(play::exit_code(game), 0);
    EXPECT_EQ(game.error_output, "");
}

// The menu's two cases on each of `paths`.
struct AtTheMenu {
    std::string what;
    Path path;
    bool full_width;
};

void PrintTo(const AtTheMenu& c, std::ostream* out)
{
    *out << c.what;
}

std::vector<AtTheMenu> menu_on(const std::vector<Path>& paths)
{
    std::vector<AtTheMenu> cases;
    for (const Path& path : paths) {
        cases.push_back({std::string("a full-width 3, then 3 on ") + path.name, path, true});
        cases.push_back({std::string("3 and a hiragana on ") + path.name, path, false});
    }
    return cases;
}

class PosixTypedOnTerminal : public testing::TestWithParam<Typed> {};
class PosixTypedOnTerminalAtTheMenu : public testing::TestWithParam<AtTheMenu> {};
class TypedOnPipe : public testing::TestWithParam<Typed> {};
class TypedOnPipeAtTheMenu : public testing::TestWithParam<AtTheMenu> {};

}  // namespace

TEST_P(PosixTypedOnTerminal, EndsItsWaits)
{
    typed_then_enter(GetParam());
}

TEST_P(PosixTypedOnTerminalAtTheMenu, IsAnswered)
{
    typed_at_the_menu(GetParam().path, GetParam().full_width);
}

TEST_P(TypedOnPipe, EndsItsWaits)
{
    typed_then_enter(GetParam());
}

TEST_P(TypedOnPipeAtTheMenu, IsAnswered)
{
    typed_at_the_menu(GetParam().path, GetParam().full_width);
}

INSTANTIATE_TEST_SUITE_P(, PosixTypedOnTerminal, testing::ValuesIn(table_on("terminal", terminals)),
                         play::name_of<Typed>);
INSTANTIATE_TEST_SUITE_P(, PosixTypedOnTerminalAtTheMenu, testing::ValuesIn(menu_on(terminals)),
                         play::name_of<AtTheMenu>);
INSTANTIATE_TEST_SUITE_P(, TypedOnPipe, testing::ValuesIn(table_on("pipe", pipes)), play::name_of<Typed>);
INSTANTIATE_TEST_SUITE_P(, TypedOnPipeAtTheMenu, testing::ValuesIn(menu_on(pipes)), play::name_of<AtTheMenu>);
