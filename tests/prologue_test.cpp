// The prologue as the player receives it: one page per Enter, each with the
// shape its place in the story needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "harness/encoding.h"
#include "harness/run.h"

namespace {

// Lines as a reader counts them: a leading line break makes an empty first
// line, and a final line counts whether or not it ends with a break.
std::vector<std::string> lines_of(const std::string& page)
{
    std::vector<std::string> lines = play::lines(page);
    if (page.ends_with('\n')) {
        lines.pop_back();
    }
    return lines;
}

bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

struct Shape {
    int page;
    std::size_t lines;
    bool leading_break;
    bool final_break;
    std::vector<std::pair<std::size_t, const char*>> quoted;  // line index, exact text
    std::vector<const char*> contains;                        // UTF-8 fragments
};

const std::vector<Shape> shapes = {
    {1, 12, true, true, {{0, ""}}, {"神", "司祭", "科学", "鳥", "魚", "風", "海", "獣"}},
    {2, 7, false, false, {}, {"日記", "祭壇", "地図", "一人"}},
    {3, 1, false, true, {{0, "..."}}, {}},
    {4, 1, false, true, {{0, "......"}}, {}},
    {5, 1, false, true, {{0, ".........."}}, {}},
    {6, 3, false, false, {}, {"なぜ", "「人」", "「あれ」"}},
    {7, 1, false, true, {}, {"「あれ」"}},
    {8, 1, false, true, {}, {"「これ」"}},
    {9, 1, false, true, {}, {"「これ」", "足", "手"}},
    {10, 3, false, false, {}, {"狩人"}},
    {11, 1, false, true, {}, {}},
    {12, 4, false, true, {{1, "..."}, {2, "......"}, {3, "........."}}, {"「", "ご主人様", "！」"}},
    {13, 2, false, true, {{0, "???"}}, {}},
    {14, 1, false, true, {}, {"「", "...", "？」"}},
    {15, 2, false, false, {}, {"「私」", "「あれ」", "始まり"}},
};

void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << "page " << shape.page;
}

class ProloguePage : public testing::TestWithParam<Shape> {};

}  // namespace

// Pins: the game has as many pages as the tests' own account of them.
TEST(Prologue, AsManyPagesAsTheAccount)
{
    EXPECT_EQ(play::prologue_pages().size(), shapes.size());
}

// The table above is the tests' own account of the story's pages, apart from
// the game's text file on purpose.
TEST_P(ProloguePage, OfItsOwnShape)
{
    const Shape& shape = GetParam();
    const std::vector<std::string> pages = play::prologue_pages();
    ASSERT_LE(static_cast<std::size_t>(shape.page), pages.size());
    const std::string page = play::utf8(pages[static_cast<std::size_t>(shape.page - 1)]);
    const std::vector<std::string> lines = lines_of(page);
    EXPECT_EQ(lines.size(), shape.lines) << page;
    EXPECT_EQ(page.front() == '\n', shape.leading_break);
    EXPECT_EQ(page.back() == '\n', shape.final_break);
    for (const auto& [index, quoted] : shape.quoted) {
        ASSERT_LT(index, lines.size());
        EXPECT_EQ(lines[index], quoted) << "line " << index + 1;
    }
    for (const char* part : shape.contains) {
        EXPECT_TRUE(has(page, part)) << "missing " << part;
    }
    EXPECT_EQ(std::count(page.begin(), page.end(), '\r'), 0);
}

INSTANTIATE_TEST_SUITE_P(, ProloguePage, testing::ValuesIn(shapes), [](const testing::TestParamInfo<Shape>& shape) {
    return "page" + std::to_string(shape.param.page);
});

// Pins: the story is in full-width Japanese: no half-width katakana, no ASCII
// punctuation but the pauses of full stops and the one "???".
TEST(Prologue, FullWidthThroughout)
{
    for (const std::string& bytes : play::prologue_pages()) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
                ++i;  // lead byte: the trail byte belongs to it
                continue;
            }
            EXPECT_FALSE(byte >= 0xA1 && byte <= 0xDF) << "half-width katakana in " << play::utf8(bytes);
            EXPECT_FALSE(byte == '!' || byte == ',' || byte == '"' || byte == '\'') << play::utf8(bytes);
        }
        for (const std::string& line : lines_of(play::utf8(bytes))) {
            if (has(line, "?")) {
                EXPECT_EQ(line, "???");
            }
        }
    }
}
