// The number entry on its own: the value stored, the result, and what is left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/console.h"

namespace {

struct Outcome {
    int result;
    std::int32_t choice;
    std::string left;
};

// Runs read_choice on `typed` as standard input, starting from choice 777.
Outcome read_from(const std::string& typed)
{
    char path[] = "/tmp/read_choice_XXXXXX";
    int fd = mkstemp(path);
    (void)!write(fd, typed.data(), typed.size());
    close(fd);
    EXPECT_NE(std::freopen(path, "r", stdin), nullptr);
    std::remove(path);
    Outcome outcome{0, 777, {}};
    outcome.result = read_choice(outcome.choice);
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        outcome.left += static_cast<char>(c);
    }
    return outcome;
}

}  // namespace

TEST(ReadChoice, ValuesResultsAndWhatIsLeft)
{
    struct Case {
        const char* typed;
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
        {"", {EOF, 777, ""}},
        {" \n\t", {EOF, 777, ""}},
        {"+", {EOF, 777, ""}},
        {"5", {1, 5, ""}},
    };
    for (const Case& c : cases) {
        Outcome got = read_from(c.typed);
        EXPECT_EQ(got.result, c.expected.result) << '"' << c.typed << '"';
        EXPECT_EQ(got.choice, c.expected.choice) << '"' << c.typed << '"';
        EXPECT_EQ(got.left, c.expected.left) << '"' << c.typed << '"';
    }
}

// Pins: a number far longer than any buffer is read whole, not left in pieces.
TEST(ReadChoice, AHugeNumberIsConsumedWhole)
{
    Outcome got = read_from(std::string(100000, '9') + " 3\n");
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.choice, INT32_MAX);
    EXPECT_EQ(got.left, " 3\n");
}
