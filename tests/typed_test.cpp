// Typed input as the console's logic sees it: UTF-8 as a platform hands it
// over, turned into as many bytes beyond ASCII as a code page 932 terminal
// would have delivered, however the input is cut into reads. The conversion
// alone, in process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/typed.h"
#include "harness/encoding.h"
#include "harness/names.h"

namespace {

// The console's buffer for input, which a read may fill.
constexpr std::size_t buffer_size = 4096;

// What the conversion makes of `typed` handed over in `form`, in reads of at
// most `piece` bytes (then input ends), each placed after the bytes that the
// last one left held, as the console places them in its buffer.
std::string decoded(Encoding form, std::string_view typed, std::size_t piece = buffer_size)
{
    TypedCarry carry{};
    std::vector<char> buffer(buffer_size);
    std::string out;
    while (!typed.empty()) {
        const std::size_t kept = resume_typed(carry, buffer.data());
        const std::size_t got = std::min({piece, buffer_size - kept, typed.size()});
        std::memcpy(buffer.data() + kept, typed.data(), got);
        typed.remove_prefix(got);
        out.append(buffer.data(), decode_typed(form, carry, buffer.data(), kept + got));
    }
    const std::size_t kept = resume_typed(carry, buffer.data());
    out.append(buffer.data(), end_typed(buffer.data(), kept));
    return out;
}

struct Case {
    std::string what;
    std::string typed;
    std::string taken;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

using namespace std::string_literals;

// Pins, for UTF-8: ASCII passes as it is; every other character counts as
// the bytes of its code page 932 form (a half-width katakana one, others
// two), each beyond ASCII ('#'), or as one '?' where it has no form of its
// own; a broken sequence is one '?' for as much of it as could have begun a
// character; a character cut across reads is joined; and the end of input
// inside one gives one '?'.
const std::vector<Case> cases = {
    {"ASCII and controls", "a\x01\x1b\x7f\t\r\n", "a\x01\x1b\x7f\t\r\n"},
    {"hiragana", "あ\n", "##\n"},
    {"kanji", "漢字", "####"},
    {"half-width katakana", "ｱ", "#"},
    {"full-width digit", "３", "##"},
    {"digit and hiragana", "3あ\n", "3##\n"},
    {"two bytes of UTF-8, two of code page 932", "§", "##"},
    {"IBM extension characters", "ⅰ纊", "####"},
    {"U+E000, the first user-defined character", "\xee\x80\x80", "##"},
    {"an emoji", "🌙", "?"},
    {"a letter with an accent", "é", "?"},
    {"U+301C, which code page 932 would read back as U+FF5E", "〜", "?"},
    {"U+2212, read back as U+FF0D", "−", "?"},
    {"byte FF", "\xff", "?"},
    {"a lone trail byte", "\x80", "?"},
    {"an overlong form", "\xc0\x80", "??"},
    {"a sequence broken by ASCII", "\xe3\x81"s + "A", "?A"},
    {"a surrogate in UTF-8", "\xed\xa0\x80", "???"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", "????"},
    {"four bytes broken by ASCII", "\xf0\x9f\x8c"s + "A", "?A"},
    {"the end inside a character", "\xe3\x81", "?"},
    {"the end inside a character after a letter", "a\xf0\x9f", "a?"},
};

class Typed : public testing::TestWithParam<Case> {};

// Each case whole, and in reads of one, two and three bytes.
TEST_P(Typed, InAnyReads)
{
    const Case& c = GetParam();
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, buffer_size}) {
        SCOPED_TRACE("in reads of " + std::to_string(piece) + " bytes");
        EXPECT_EQ(play::counted(decoded(Encoding::utf8, c.typed, piece)), c.taken);
    }
}

INSTANTIATE_TEST_SUITE_P(, Typed, testing::ValuesIn(cases), play::name_of<Case>);

// Pins: code page 932, as a code page 932 terminal types it, passes byte for
// byte, however it is cut into reads.
TEST(TypedReads, CodePage932PassesAsItIs)
{
    const std::string typed = "\x82\xa0\xff\x80\xe3\x81 3\r\n\x1a";
    for (const std::size_t piece : {std::size_t{1}, buffer_size}) {
        EXPECT_EQ(decoded(Encoding::shift_jis, typed, piece), typed);
    }
}

// Pins: a long run of bytes, many of them leads and trails of characters
// broken anywhere, line ends among them, comes out the same however it is
// cut into reads (and whatever a full buffer cuts off).
TEST(TypedReads, TheSameWhereverReadsAreCut)
{
    const std::string pool = "a\n\r\x1a\0\x80\x81\x82\x9f\xa0\xbf\xc2\xe3\xed\xef\xf0\xf4\x90\xff\x30\xd8\xdc"s;
    std::mt19937 random(16);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::string typed;
    for (int i = 0; i < 20000; ++i) {
        typed += pool[pick(random)];
    }
    const std::string whole = decoded(Encoding::utf8, typed);
    EXPECT_GT(whole.size(), typed.size() / 4);
    for (const std::size_t piece : std::initializer_list<std::size_t>{1, 2, 3, 5, 4093}) {
        SCOPED_TRACE("in reads of " + std::to_string(piece) + " bytes");
        EXPECT_EQ(decoded(Encoding::utf8, typed, piece), whole);
    }
}

std::string utf8_of(char32_t code)
{
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace

// Pins: for every character of the Basic Multilingual Plane, the game counts
// as many bytes as glibc's CP932 form has, none of them ASCII, where glibc
// reads that form back as the same character, and one '?' where it has none
// or only one that reads back as another (the one-way characters).
TEST(TypedForms, EveryCharacterAsGlibcWritesIt)
{
    std::string typed;
    std::vector<char32_t> codes;
    for (char32_t code = 0x80; code <= 0xFFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        codes.push_back(code);
        typed += utf8_of(code) + '\n';
    }
    // No stand-in holds a line break, so the forms are the output's lines.
    const std::string taken = decoded(Encoding::utf8, typed);
    std::size_t from = 0;
    std::size_t with_form = 0;
    std::size_t one_way = 0;
    for (const char32_t code : codes) {
        const std::size_t end = taken.find('\n', from);
        ASSERT_NE(end, std::string::npos);
        const std::string form = taken.substr(from, end - from);
        from = end + 1;
        const std::string character = utf8_of(code);
        const std::string theirs = play::converted(character, "CP932", "UTF-8").value_or("");
        const bool round_trip = !theirs.empty() && play::converted(theirs, "UTF-8", "CP932") == character;
        if (round_trip) {
            ++with_form;
        } else if (!theirs.empty()) {
            ++one_way;
        }
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
        EXPECT_EQ(play::counted(form), round_trip ? std::string(theirs.size(), '#') : "?") << name;
        EXPECT_EQ(form.find('#'), std::string::npos) << name;  // which would pass for a byte beyond ASCII
    }
    EXPECT_EQ(from, taken.size());
    EXPECT_GT(with_form, 9000U);
    EXPECT_LT(one_way, 16U);
}
