// The console's input logic on its own: the number entry's value, result and
// what it leaves pending, however the input is handed over; when it reads;
// and typed input on its way from the platform to a wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "fake_platform.h"
#include "harness/encoding.h"
#include "harness/names.h"
#include "in_child.h"

using fake::in_child;
using fake::rest_of_input;

namespace {

struct Outcome {
    int result = 0;
    std::int32_t choice = 777;
    std::string left;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "{" << o.result << ", " << o.choice << ", \"" << o.left << "\"}";
}

// read_choice on `typed`, starting from choice 777, with the input handed
// over `piece` bytes at a time.
Outcome read_from(const std::string& typed, std::size_t piece)
{
    const std::string report = in_child([&] {
        std::vector<std::string> deliveries;
        for (std::size_t at = 0; at < typed.size(); at += piece) {
            deliveries.push_back(typed.substr(at, piece));
        }
        fake::set_input(deliveries);
        std::int32_t choice = 777;
        const int result = read_choice(choice);
        return std::to_string(result) + " " + std::to_string(choice) + " " + rest_of_input();
    });
    Outcome outcome;
    const auto first = report.find(' ');
    const auto second = report.find(' ', first + 1);
    outcome.result = std::stoi(report.substr(0, first));
    outcome.choice = static_cast<std::int32_t>(std::stol(report.substr(first + 1, second - first - 1)));
    outcome.left = report.substr(second + 1);
    return outcome;
}

struct Entry {
    const char* what;
    std::string typed;
    Outcome expected;
};

void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << entry.what;
}

const std::vector<Entry> entries = {
    {"spaces before a number", "  7\n", {1, 7, "\n"}},
    {"empty lines before a number", "\n\n 12\n", {1, 12, "\n"}},
    {"a plus sign", "+2\n", {1, 2, "\n"}},
    {"a minus sign", "-1\n", {1, -1, "\n"}},
    {"letters after a number", "2abc\n", {1, 2, "abc\n"}},
    {"a second number", "1 9\n", {1, 1, " 9\n"}},
    {"a letter", "x\n", {0, 777, "x\n"}},
    {"a sign before a letter", "-x\n", {0, 777, "x\n"}},
    {"CR LF line ends", "\r\n3\r\n", {1, 3, "\r\n"}},
    {"the largest number", "2147483647\n", {1, INT32_MAX, "\n"}},
    {"the smallest number", "-2147483648\n", {1, INT32_MIN, "\n"}},
    {"one past the largest", "2147483648\n", {1, INT32_MAX, "\n"}},
    {"one past the smallest", "-2147483649\n", {1, INT32_MIN, "\n"}},
    {"2 to the 32 plus 1", "4294967297\n", {1, INT32_MAX, "\n"}},
    {"thirty digits of leading zeros", "000000000000000000000000000042\n", {1, 42, "\n"}},
    {"a hundred thousand nines", std::string(100000, '9') + " 3\n", {1, INT32_MAX, " 3\n"}},
    {"no input", "", {EOF, 777, ""}},
    {"only spaces", " \n\t", {EOF, 777, ""}},
    {"only a sign", "+", {EOF, 777, ""}},
    {"a number that input ends", "5", {1, 5, ""}},
};

class ReadChoice : public testing::TestWithParam<Entry> {};

// Pins: the value, the result and what is left, for a pipe that hands over
// everything at once and a slow one that hands over a byte at a time.
TEST_P(ReadChoice, ValueResultAndWhatIsLeft)
{
    const Entry& entry = GetParam();
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
        SCOPED_TRACE("in pieces of " + std::to_string(piece));
        EXPECT_EQ(read_from(entry.typed, piece), entry.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(, ReadChoice, testing::ValuesIn(entries), play::name_of<Entry>);

struct Line {
    const char* what;
    std::string typed;
    std::string left;
};

void PrintTo(const Line& line, std::ostream* out)
{
    *out << line.what;
}

const std::vector<Line> discarded = {
    {"up to CR", "abc\rdef\n", "def\n"},
    {"up to LF", "abc\ndef\r", "def\r"},
    {"CR LF leaves its LF", "x\r\n3\r\n", "\n3\r\n"},
    {"an empty line", "\n", ""},
    {"a line that input ends", "no end", ""},
};

class DiscardLine : public testing::TestWithParam<Line> {};

// Pins: the rest of a line is thrown away up to its first CR or LF, so that
// a terminal whose Enter sends CR alone (ICRNL off) gets the menu again, and
// CR LF leaves only its LF.
TEST_P(DiscardLine, StopsAtTheFirstLineEnd)
{
    const Line& line = GetParam();
    const std::string left = in_child([&] {
        fake::set_input({line.typed});
        discard_line();
        return rest_of_input();
    });
    EXPECT_EQ(left, line.left);
}

INSTANTIATE_TEST_SUITE_P(, DiscardLine, testing::ValuesIn(discarded), play::name_of<Line>);

struct Typing {
    const char* what;
    Encoding form;
    // One entry per read; an empty one is an end of input.
    std::vector<std::string> deliveries;
    // What the waits take, each byte beyond ASCII written '#'.
    std::string taken;
};

void PrintTo(const Typing& typing, std::ostream* out)
{
    *out << typing.what;
}

const std::vector<Typing> typings = {
    {"a character cut across reads is joined", Encoding::utf8, {"\xe3", "\x81", "\x82\n"}, "##\n"},
    {"the end inside a character ends it for good", Encoding::utf8, {"\xe3", "", "\x81\x82"}, "?"},
    {"code page 932 is taken as it comes", Encoding::shift_jis, {"\x82", "\xa0\n"}, "##\n"},
};

class ConsoleTyping : public testing::TestWithParam<Typing> {};

// Pins: what a run's waits take, read by read, from a platform that hands
// input over in each form: the conversion's carry is kept from one read to
// the next, and an end of input stays an end.
TEST_P(ConsoleTyping, WaitsTakeTheCodePage932Bytes)
{
    const Typing& typing = GetParam();
    const std::string taken = in_child([&] {
        fake::set_input_form(typing.form);
        fake::set_input(typing.deliveries);
        open_console();
        return rest_of_input();
    });
    EXPECT_EQ(play::counted(taken), typing.taken);
}

INSTANTIATE_TEST_SUITE_P(, ConsoleTyping, testing::ValuesIn(typings), play::name_of<Typing>);

}  // namespace

// Pins: a wait takes a pending byte without asking for more input, and asks
// again only once everything handed over has been taken.
TEST(Console, ReadsOnlyWhenNothingIsPending)
{
    const std::string report = in_child([] {
        fake::set_input({"a\n", "\n"});
        std::string reads;
        for (int wait = 0; wait < 3; ++wait) {
            wait_key();
            reads += std::to_string(fake::reads());
        }
        return reads;
    });
    EXPECT_EQ(report, "112");
}

// Pins: once input has ended it stays ended, even if more arrives later (a
// terminal's Ctrl-D), so that the rest of the run never waits again.
TEST(Console, EndOfInputStaysEnded)
{
    const std::string report = in_child([] {
        fake::set_input({"\n", "", "3\n"});
        wait_key();
        std::int32_t choice = 777;
        const int result = read_choice(choice);
        const std::size_t reads_at_end = fake::reads();
        wait_key();
        wait_key();
        return std::to_string(result) + " " + std::to_string(choice) + " " +
               std::to_string(fake::reads() - reads_at_end);
    });
    EXPECT_EQ(report, std::to_string(EOF) + " 777 0");
}
