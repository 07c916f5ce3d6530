// A whole run through pipes: what each key press releases, and what happens
// when the streams around the game fail.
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

// Everything a run writes when input ends before the first key: every page,
// the menu once, and the end notice.
std::string unattended_run()
{
    play::Game game = play::start({.input = play::Input::dev_null});
    EXPECT_EQ(play::exit_code(game), 0);
    return play::take_output(game);
}

}  // namespace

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
    play::Game game = play::start({.input = play::Input::dev_null, .arguments = {"--help", "-v", "3"}});
    EXPECT_EQ(play::exit_code(game), 0);
    EXPECT_EQ(play::take_output(game), unattended_run());
}

// Pins: end of input at any wait, the menu included, runs to the end notice
// without stopping, exactly as a run with no input at all.
TEST(Run, EndOfInputAtEveryWaitFinishesTheRun)
{
    const std::string expected = unattended_run();
    ASSERT_EQ(expected.rfind(sjis(text::title), 0), 0u);
    ASSERT_TRUE(expected.ends_with(menu_screen() + sjis(text::end_notice)));
    for (int enters = 0; enters <= prologue_pages + 2; ++enters) {
        play::Game game = play::start();
        std::string out = play::take_output(game);
        for (int i = 0; i < enters; ++i) {
            out += play::send(game, "\n");
        }
        out += play::end_input(game);
        EXPECT_EQ(out, expected) << "input ended after " << enters << " Enters";
        EXPECT_EQ(play::exit_code(game), 0) << enters;
        EXPECT_EQ(game.error_output, "") << enters;
    }
}

// Pins: a run ends with status 0 and stays silent on standard error however its
// streams are broken.
TEST(Run, BrokenStreamsStillExitZero)
{
    struct Case {
        const char* what;
        play::Options options;
        bool output_seen;
    };
    const Case cases[] = {
        {"input from /dev/null", {.input = play::Input::dev_null}, true},
        {"input closed", {.input = play::Input::closed}, true},
        {"input a directory", {.input = play::Input::directory}, true},
        {"output to a pipe nobody reads", {.input = play::Input::dev_null, .output = play::Output::broken_pipe}, false},
        {"output to a full disk", {.input = play::Input::dev_null, .output = play::Output::dev_full}, false},
        {"output closed", {.input = play::Input::dev_null, .output = play::Output::closed}, false},
        {"input and output closed", {.input = play::Input::closed, .output = play::Output::closed}, false},
    };
    const std::string expected = unattended_run();
    for (const Case& c : cases) {
        play::Game game = play::start(c.options);
        EXPECT_EQ(play::exit_code(game), 0) << c.what;
        EXPECT_EQ(game.error_output, "") << c.what;
        if (c.output_seen) {
            EXPECT_EQ(play::take_output(game), expected) << c.what;
        }
    }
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
