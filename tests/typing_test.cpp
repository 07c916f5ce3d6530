// What typing ends, on every path a player types on: a UTF-8 terminal, one
// left raw, a code page 932 terminal fed Shift_JIS, and a pipe. A wait takes
// one byte, and a typed character counts as its code page 932 bytes whatever
// form the terminal types it in, so each row ends the same waits everywhere.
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

struct Path {
    const char* name;
    play::Options options;
    // The terminal types and shows UTF-8 (else code page 932).
    bool utf8;
    // The terminal's line discipline holds typing until Enter and echoes it,
    // and shows each LF as CR LF.
    bool line_mode;
    // What the Enter key sends.
    const char* enter;
};

// The paths of one run of the table: the terminals, which only a POSIX
// build has, and the pipe, which every build has.
const std::vector<Path> terminals = {
    {"a UTF-8 terminal", {.terminal = true, .environment = {"LANG=C.UTF-8"}}, true, true, "\r"},
    {"a raw UTF-8 terminal",
     {.terminal = true, .raw_terminal = true, .environment = {"LANG=C.UTF-8"}},
     true,
     false,
     "\r"},
    {"a code page 932 terminal", {.terminal = true, .environment = {"LC_ALL=C"}}, false, true, "\r"},
};
const std::vector<Path> pipes = {{"a pipe", {}, false, false, "\n"}};

// A text as the path shows it (text: UTF-8).
std::string shown(const Path& path, const std::string& text)
{
    const std::string form = path.utf8 ? text : sjis(text);
    return path.line_mode ? crlf(form) : form;
}

struct Row {
    const char* what;
    // What the row types, as a UTF-8 terminal and as a code page 932 one
    // sends it.
    std::string utf8;
    std::string code_page_932;
    // The waits it ends, with its Enter.
    std::size_t waits;
    // Typed one byte at a time, each taken by a read of its own where the
    // terminal hands bytes over as they come.
    bool byte_by_byte = false;
};

const std::vector<Row> rows = {
    {"Enter alone", "", "", 1},
    {"a", "a", "a", 2},
    {"あ", "あ", sjis("あ"), 3},
    {"漢字", "漢字", sjis("漢字"), 5},
    {"ｱ (half-width)", "ｱ", sjis("ｱ"), 2},
    {"３ (full-width)", "３", sjis("３"), 3},
    // A code page 932 terminal has no form for it either, and types '?'.
    {"an emoji", "🌙", "?", 2},
    {"a stray byte FF", "\xff", "\xff", 2},
    {"あ a byte at a time", "あ", sjis("あ"), 3, true},
};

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

void typed_then_enter(const std::vector<Path>& paths)
{
    const std::vector<std::string> pages = play::prologue_pages();
    for (const Path& path : paths) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + " on " + path.name);
            play::Game game = play::start(path.options);
            EXPECT_EQ(play::take_output(game), shown(path, text::title));
            const std::string& keys = path.utf8 ? row.utf8 : row.code_page_932;
            std::string released;
            for (std::size_t page = 0; page < row.waits; ++page) {
                released += shown(path, play::utf8(pages[page]));
            }
            EXPECT_EQ(type_line(game, path, keys, row.byte_by_byte), echo(path, keys) + released);
            ASSERT_FALSE(game.exited);
            // And the next Enter ends exactly one more.
            EXPECT_EQ(type_line(game, path, ""), echo(path, "") + shown(path, play::utf8(pages[row.waits])));
        }
    }
}

// At the menu: a full-width digit is no number, and the characters after a
// number are left for the closing waits, two bytes each.
void typed_at_the_menu(const std::vector<Path>& paths)
{
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        const std::string full_width_three = path.utf8 ? "３" : sjis("３");
        const std::string three_a = path.utf8 ? "3あ" : "3" + sjis("あ");
        for (const bool full_width : {true, false}) {
            play::Game game = play::start(path.options);
            std::string out;
            for (std::size_t wait = 0; wait < play::waits_before_menu; ++wait) {
                out = type_line(game, path, "");
            }
            EXPECT_EQ(out, echo(path, "") + shown(path, std::string(text::separator) + text::menu));
            if (full_width) {
                EXPECT_EQ(type_line(game, path, full_width_three),
                          echo(path, full_width_three) + shown(path, std::string(text::not_implemented) + text::menu));
                ASSERT_FALSE(game.exited);
                EXPECT_EQ(type_line(game, path, "3"),
                          echo(path, "3") + shown(path, std::string(text::rest) + text::end_notice));
                ASSERT_FALSE(game.exited);
                EXPECT_EQ(type_line(game, path, ""), echo(path, ""));
            } else {
                EXPECT_EQ(type_line(game, path, three_a),
                          echo(path, three_a) + shown(path, std::string(text::rest) + text::end_notice));
            }
            EXPECT_EQ(play::exit_code(game), 0);
            EXPECT_EQ(game.error_output, "");
        }
    }
}

}  // namespace

TEST(TypedOnTerminal, EachRowEndsItsWaits)
{
    typed_then_enter(terminals);
}

TEST(TypedOnTerminal, AtTheMenu)
{
    typed_at_the_menu(terminals);
}

TEST(TypedOnPipe, EachRowEndsItsWaits)
{
    typed_then_enter(pipes);
}

TEST(TypedOnPipe, AtTheMenu)
{
    typed_at_the_menu(pipes);
}
