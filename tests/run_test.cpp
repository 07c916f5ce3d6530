// A whole run through pipes: what each key press releases, that arguments
// change nothing, and that a reader leaving mid-run is not fatal.
#include <gtest/gtest.h>

#include <string>

#include "harness/encoding.h"
#include "harness/game.h"
#include "harness/run.h"
#include "texts.h"

using play::sjis;

// Pins: every byte of a whole run, against the transcript (UTF-8, turned into
// code page 932 by glibc, not by the game's own build).
TEST(Run, WholeRunMatchesTheTranscript)
{
    play::Game game = play::start();
    EXPECT_EQ(play::play_all(game, play::standard_run()), play::transcript("full_run"));
}

// Pins: the same run piped in one piece gives the same bytes.
TEST(Run, WholeRunInOnePiece)
{
    std::string keys;
    for (const std::string& step : play::standard_run()) {
        keys += step;
    }
    play::Game game = play::start();
    EXPECT_EQ(play::play_all(game, {keys}), play::transcript("full_run"));
}

// Pins: each Enter releases exactly one text, and the game waits after each.
TEST(Run, EachEnterReleasesTheNextText)
{
    play::Game game = play::start();
    EXPECT_EQ(play::take_output(game), sjis(text::title));
    for (std::size_t page = 1; page <= play::prologue_length; ++page) {
        std::string out = play::send_until_read(game, "\n");
        EXPECT_FALSE(out.empty()) << "page " << page;
        EXPECT_EQ(out.find(sjis(text::separator)), std::string::npos) << "page " << page;
        ASSERT_FALSE(game.exited);
    }
    EXPECT_EQ(play::send_until_read(game, "\n"), sjis(text::separator) + sjis(text::menu));
    EXPECT_EQ(play::send_until_read(game, "3\n"), sjis(text::rest) + sjis(text::end_notice));
    ASSERT_FALSE(game.exited) << "the end notice must wait for one more Enter";
    EXPECT_EQ(play::send_until_read(game, "\n"), "");
    EXPECT_EQ(play::exit_code(game), 0);
    EXPECT_EQ(game.error_output, "");
}

// Pins: "PUSH ANY KEY & ENTER" taken literally ends the title's wait and the first page's.
TEST(Run, KeyAndEnterEndTwoWaits)
{
    play::Game game = play::start();
    std::string two_pages = play::send_until_read(game, "a\n");
    play::Game paced = play::start();
    std::string first = play::send_until_read(paced, "\n");
    std::string second = play::send_until_read(paced, "\n");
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
    game.output.reset();
    play::play_steps(game, play::standard_run());
}
