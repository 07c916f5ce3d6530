// The action menu through pipes: what each entry writes and where the run goes next.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "harness/encoding.h"
#include "harness/game.h"
#include "harness/names.h"
#include "harness/run.h"
#include "texts.h"

using play::sjis;

namespace {

// Starts a game and presses Enter until the menu waits for a number.
play::Game at_menu()
{
    play::Game game = play::start();
    std::string out;
    for (std::size_t wait = 0; wait < play::waits_before_menu; ++wait) {
        // Each answer replaces the one before, so the check below sees only what the last Enter
        // released.
        out = play::send_until_read(game, "\n");
    }
    // An ASSERT would not compile in a function that returns a Game, so after a mismatch here the
    // case still plays on.
    EXPECT_EQ(out, sjis(text::separator) + sjis(text::menu));
    return game;
}

// Where a case leaves the game.
enum class Then {
    menu,        // shown again, waiting for a number
    last_enter,  // end notice written, waiting for one more Enter
    exited,      // the rest of the line ended the closing waits too
};

struct Step {
    std::string typed;
    // All that the game writes in answer to this step; empty means that it must stay silent.
    std::string seen;  // UTF-8
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    Then then;
};

const std::string menu = text::menu;
// A refused entry gets the notice and then the menu, so a line with two refused entries yields
// this twice.
const std::string again = std::string(text::not_implemented) + menu;
const std::string ended_explore = std::string(text::explore) + text::end_notice;
const std::string ended_move = std::string(text::move) + text::end_notice;
const std::string ended_rest = std::string(text::rest) + text::end_notice;

// A line is used up piece by piece: "5x" is 5, then x, hence two answers. What follows a final
// choice goes to the closing waits: "3\n" leaves only its line break, so one more Enter is needed,
// while "1 9\n" leaves enough to exit at once. Cut to 32 bits, 4294967297 and -4294967295 would
// both become 1 (take away or add 4294967296) and pick the first option.
const std::vector<Case> cases = {
    {"0 shows the menu again without a word", {{"0\n", menu}}, Then::menu},
    {"1 sends the companion exploring", {{"1\n", ended_explore}}, Then::last_enter},
    {"2 asks where to go", {{"2\n", ended_move}}, Then::last_enter},
    {"3 rests", {{"3\n", ended_rest}}, Then::last_enter},
    {"a plus sign is part of the number", {{"+3\n", ended_rest}}, Then::last_enter},
    {"leading spaces are skipped", {{"  3\n", ended_rest}}, Then::last_enter},
    {"a leading zero is still 3", {{"003\n", ended_rest}}, Then::last_enter},
    {"4 is not implemented", {{"4\n", again}}, Then::menu},
    {"5 is not implemented", {{"5\n", again}}, Then::menu},
    {"6 is not implemented", {{"6\n", again}}, Then::menu},
    {"7 gives up on nothing", {{"7\n", again}}, Then::menu},
    {"8 is no option", {{"8\n", again}}, Then::menu},
    {"minus 1 is no option", {{"-1\n", again}}, Then::menu},
    {"777 is no option", {{"777\n", again}}, Then::menu},
    {"a letter is answered once", {{"x\n", again}}, Then::menu},
    {"a word before a number is one answer", {{"xyz 3\n", again}}, Then::menu},
    {"a lone sign is answered once", {{"+\n", again}}, Then::menu},
    {"a number then letters is read as a number, then the letters", {{"5x\n", again + again}}, Then::menu},
    {"an empty line is no entry", {{"\n", ""}, {"\n", ""}}, Then::menu},
    {"0 then 1: two showings, one answer", {{"0\n", menu}, {"1\n", ended_explore}}, Then::last_enter},
    {"1 9: the closing waits take the rest of the line", {{"1 9\n", ended_explore}}, Then::exited},
    {"2abc: the closing waits take two letters", {{"2abc\n", ended_move}}, Then::exited},
    {"2^32 plus 1 is not 1", {{"4294967297\n", again}}, Then::menu},
    {"minus (2^32 - 1) is not 1", {{"-4294967295\n", again}}, Then::menu},
    {"2^31 is no option", {{"2147483648\n", again}}, Then::menu},
    {"twenty nines are no option", {{"99999999999999999999\n", again}}, Then::menu},
    {"the most negative number is no option", {{"-2147483648\n", again}}, Then::menu},
    {"numbers on one line are entries one by one", {{"4 0 3\n", again + menu + ended_rest}}, Then::last_enter},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class Menu : public testing::TestWithParam<Case> {};

}  // namespace

TEST_P(Menu, EntryIsAnswered)
{
    const Case& c = GetParam();
    play::Game game = at_menu();
    for (const Step& step : c.steps) {
        EXPECT_EQ(play::send_until_read(game, step.typed), sjis(step.seen)) << "typed: " << step.typed;
    }
    // Enters at the state the case expects and falls through to the exit checks, so a case left at
    // the menu also shows that a 3 is still taken there.
    switch (c.then) {
    case Then::menu:
        // A failed ASSERT leaves the test, so nothing more is typed at a game that has already
        // exited.
        ASSERT_FALSE(game.exited);
        EXPECT_EQ(play::send_until_read(game, "3\n"), sjis(ended_rest));
        [[fallthrough]];
    case Then::last_enter:
        ASSERT_FALSE(game.exited);
        EXPECT_EQ(play::send_until_read(game, "\n"), "");
        [[fallthrough]];
    case Then::exited:
        EXPECT_TRUE(game.exited);
        EXPECT_EQ(play::exit_code(game), 0);
        EXPECT_EQ(game.error_output, "");
    }
}

INSTANTIATE_TEST_SUITE_P(, Menu, testing::ValuesIn(cases), play::name_of<Case>);
