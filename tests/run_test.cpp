// A whole run through pipes: what each key press releases, that arguments
// change nothing, and that a reader leaving mid-run is not fatal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "harness.h"
#include "texts.h"

using play::sjis;

namespace {

constexpr int prologue_pages = 15;

std::string menu_screen()
{
    return sjis(text::separator) + sjis(text::menu);
}

}  // namespace

// Pins: every byte of a whole run, against the transcript (UTF-8, turned into
// code page 932 by glibc, not by the game's own build).
TEST(Run, WholeRunMatchesTheTranscript)
{
    play::Game game = play::start();
    std::string out = play::take_output(game) + play::send(game, std::string(16, '\n') + "3\n\n");
    EXPECT_EQ(play::exit_code(game), 0);
    EXPECT_EQ(out + play::take_output(game), play::transcript("full_run"));
}

// Pins: each Enter releases exactly one text, and the game waits after each.
TEST(Run, EachEnterReleasesTheNextText)
{
    play::Game game = play::start();
    EXPECT_EQ(play::take_output(game), sjis(text::title));
    for (int page = 1; page <= prologue_pages; ++page) {
        std::string out = play::send(game, "\n");
        EXPECT_FALSE(out.empty()) << "page " << page;
        EXPECT_EQ(out.find(sjis(text::separator)), std::string::npos) << "page " << page;
        ASSERT_FALSE(game.exited);
    }
    EXPECT_EQ(play::send(game, "\n"), menu_screen());
    EXPECT_EQ(play::send(game, "3\n"), sjis(text::rest) + sjis(text::end_notice));
    ASSERT_FALSE(game.exited) << "the end notice must wait for one more Enter";
    EXPECT_EQ(play::send(game, "\n"), "");
    EXPECT_EQ(play::exit_code(game), 0);
    EXPECT_EQ(game.error_output, "");
}

// Pins: "PUSH ANY KEY & ENTER" taken literally ends the title's wait and the first page's.
TEST(Run, KeyAndEnterEndTwoWaits)
{
    play::Game game = play::start();
    std::string two_pages = play::send(game, "a\n");
    play::Game paced = play::start();
    std::string first = play::send(paced, "\n");
    std::string second = play::send(paced, "\n");
    EXPECT_EQ(two_pages, first + second);
}

// Pins: arguments are ignored.
TEST(Run, ArgumentsChangeNothing)
{
    EXPECT_EQ(play::output_without_input({.arguments = {"--help", "-v", "3"}}), play::output_without_input());
}

// Pins: a reader that leaves mid-run does not kill the game; it still waits
// for its input and ends normally.
TEST(Run, ReaderLeavingMidRunIsNotFatal)
{
    play::Game game = play::start();
    close(game.output);
    game.output = -1;
    for (int i = 0; i <= prologue_pages; ++i) {
        play::send(game, "\n");
        ASSERT_FALSE(game.exited) << "after Enter " << i + 1;
    }
    play::send(game, "3\n");
    ASSERT_FALSE(game.exited);
    play::send(game, "\n");
    EXPECT_EQ(play::exit_code(game), 0);
    EXPECT_EQ(game.error_output, "");
}
