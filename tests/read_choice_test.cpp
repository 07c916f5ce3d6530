// The console's input logic on its own: the number entry's value, result and
// what it leaves pending, however the input is handed over.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "fake_platform.h"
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

}  // namespace

TEST(ReadChoice, ValuesResultsAndWhatIsLeft)
{
    struct Case {
        std::string typed;
        Outcome expected;
    };
    const Case cases[] = {
        {"  7\n", {1, 7, "\n"}},
        {"\n\n 12\n", {1, 12, "\n"}},
        {"+2\n", {1, 2, "\n"}},
        {"-1\n", {1, -1, "\n"}},
        {"2abc\n", {1, 2, "abc\n"}},
        {"1 9\n", {1, 1, " 9\n"}},
        {"x\n", {0, 777, "x\n"}},
        {"-x\n", {0, 777, "x\n"}},
        {"\r\n3\r\n", {1, 3, "\r\n"}},
        {"2147483647\n", {1, INT32_MAX, "\n"}},
        {"-2147483648\n", {1, INT32_MIN, "\n"}},
        {"2147483648\n", {1, INT32_MAX, "\n"}},
        {"-2147483649\n", {1, INT32_MIN, "\n"}},
        {"4294967297\n", {1, INT32_MAX, "\n"}},
        {"000000000000000000000000000042\n", {1, 42, "\n"}},
        {std::string(100000, '9') + " 3\n", {1, INT32_MAX, " 3\n"}},
        {"", {EOF, 777, ""}},
        {" \n\t", {EOF, 777, ""}},
        {"+", {EOF, 777, ""}},
        {"5", {1, 5, ""}},
    };
    // A pipe may hand over everything at once, a slow one a byte at a time.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
        for (const Case& c : cases) {
            EXPECT_EQ(read_from(c.typed, piece), c.expected)
                << '"' << c.typed.substr(0, 40) << "\" in pieces of " << piece;
        }
    }
}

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

// Pins: the rest of a line is thrown away up to its first CR or LF, so that
// a terminal whose Enter sends CR alone (ICRNL off) gets the menu again, and
// CR LF leaves only its LF.
TEST(Console, DiscardLineStopsAtTheFirstLineEnd)
{
    struct Case {
        std::string typed;
        std::string left;
    };
    const Case cases[] = {
        {"abc\rdef\n", "def\n"}, {"abc\ndef\r", "def\r"}, {"x\r\n3\r\n", "\n3\r\n"}, {"\n", ""}, {"no end", ""},
    };
    for (const Case& c : cases) {
        const std::string left = in_child([&] {
            fake::set_input({c.typed});
            discard_line();
            return rest_of_input();
        });
        EXPECT_EQ(left, c.left) << c.typed;
    }
}
