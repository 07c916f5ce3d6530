// Typed input as the console's logic sees it: whatever form a platform hands
// it over in, as many bytes beyond ASCII as a code page 932 terminal would
// have delivered, however the input is cut into reads; and the Windows
// console's line rules. The conversion alone, in process.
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

struct Decoded {
    std::string bytes;
    // A Ctrl-Z that started a line ended input.
    bool closed = false;
};

// What the conversion makes of `typed` handed over in `form`, in reads of at
// most `piece` bytes (then input ends), each placed after the bytes that the
// last one left held, as the console places them in its buffer.
Decoded decoded(Encoding form, std::string_view typed, std::size_t piece = buffer_size)
{
    TypedCarry carry{};
    std::vector<char> buffer(buffer_size);
    Decoded out;
    while (!typed.empty()) {
        const std::size_t kept = resume_typed(carry, buffer.data());
        const std::size_t got = std::min({piece, buffer_size - kept, typed.size()});
        std::memcpy(buffer.data() + kept, typed.data(), got);
        typed.remove_prefix(got);
        out.bytes.append(buffer.data(), decode_typed(form, carry, buffer.data(), kept + got));
        if (carry.closed) {
            out.closed = true;
            return out;
        }
    }
    const std::size_t kept = resume_typed(carry, buffer.data());
    out.bytes.append(buffer.data(), end_typed(buffer.data(), kept));
    return out;
}

// UTF-16 code units as the Windows console hands them over: two bytes each,
// the low byte first.
std::string units(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

struct Case {
    std::string what;
    Encoding form;
    std::string typed;
    std::string taken;
    bool closed = false;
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
// inside one gives one '?'. The same for the Windows console's UTF-16 code
// units, where a surrogate pair is a character without a form, and so is
// either half alone; and its line rules: CR LF is LF, even split across
// reads, and a Ctrl-Z that starts a line ends input, the rest of that read
// with it.
const std::vector<Case> cases = {
    {"utf8 ASCII and controls", Encoding::utf8, "a\x01\x1b\x7f\t\r\n", "a\x01\x1b\x7f\t\r\n"},
    {"utf8 hiragana", Encoding::utf8, "あ\n", "##\n"},
    {"utf8 kanji", Encoding::utf8, "漢字", "####"},
    {"utf8 half-width katakana", Encoding::utf8, "ｱ", "#"},
    {"utf8 full-width digit", Encoding::utf8, "３", "##"},
    {"utf8 digit and hiragana", Encoding::utf8, "3あ\n", "3##\n"},
    {"utf8 two bytes of UTF-8, two of code page 932", Encoding::utf8, "§", "##"},
    {"utf8 IBM extension characters", Encoding::utf8, "ⅰ纊", "####"},
    {"utf8 U+E000, the first user-defined character", Encoding::utf8, "\xee\x80\x80", "##"},
    {"utf8 an emoji", Encoding::utf8, "🌙", "?"},
    {"utf8 a letter with an accent", Encoding::utf8, "é", "?"},
    {"utf8 U+301C, which code page 932 would read back as U+FF5E", Encoding::utf8, "〜", "?"},
    {"utf8 U+2212, read back as U+FF0D", Encoding::utf8, "−", "?"},
    {"utf8 byte FF", Encoding::utf8, "\xff", "?"},
    {"utf8 a lone trail byte", Encoding::utf8, "\x80", "?"},
    {"utf8 an overlong form", Encoding::utf8, "\xc0\x80", "??"},
    {"utf8 a sequence broken by ASCII", Encoding::utf8, "\xe3\x81"s + "A", "?A"},
    {"utf8 a surrogate in UTF-8", Encoding::utf8, "\xed\xa0\x80", "???"},
    {"utf8 past U+10FFFF", Encoding::utf8, "\xf4\x90\x80\x80", "????"},
    {"utf8 four bytes broken by ASCII", Encoding::utf8, "\xf0\x9f\x8c"s + "A", "?A"},
    {"utf8 the end inside a character", Encoding::utf8, "\xe3\x81", "?"},
    {"utf8 the end inside a character after a letter", Encoding::utf8, "a\xf0\x9f", "a?"},
    {"utf16 a letter and a line end", Encoding::utf16, units(u"a\n"), "a\n"},
    {"utf16 hiragana and kanji", Encoding::utf16, units(u"あ漢字"), "######"},
    {"utf16 half-width katakana and a full-width digit", Encoding::utf16, units(u"ｱ３"), "###"},
    {"utf16 an emoji", Encoding::utf16, units(u"🌙"), "?"},
    {"utf16 a high surrogate before a letter", Encoding::utf16, units(u"\xd83c"s + u"a"), "?a"},
    {"utf16 a lone low surrogate", Encoding::utf16, units(u"\xdf19"), "?"},
    {"utf16 the end after a high surrogate", Encoding::utf16, units(u"\xd83c"), "?"},
    {"utf16 the end inside the unit after a high surrogate", Encoding::utf16, units(u"\xd83c") + "a", "?"},
    {"utf16 U+301C", Encoding::utf16, units(u"〜"), "?"},
    {"utf16 CR LF is LF", Encoding::utf16, units(u"3\r\n\r\n"), "3\n\n"},
    {"utf16 CR alone stays CR", Encoding::utf16, units(u"a\rb\r\r\n"), "a\rb\r\n"},
    {"utf16 CR at the end of input", Encoding::utf16, units(u"a\r"), "a\r"},
    {"utf16 the end inside the unit after CR", Encoding::utf16, units(u"a\r") + "b", "a\r?"},
    {"utf16 Ctrl-Z first ends input", Encoding::utf16, units(u"\x1a\r\nabc\r\n"), "", true},
    {"utf16 Ctrl-Z starting a later line ends input", Encoding::utf16, units(u"a\r\n\x1a"s + u"b\r\n3\r\n"), "a\n",
     true},
    {"utf16 Ctrl-Z after LF alone ends input", Encoding::utf16, units(u"a\n\x1a"), "a\n", true},
    {"utf16 Ctrl-Z inside a line is a key", Encoding::utf16, units(u"a\x1a\r\n"), "a\x1a\n"},
    {"utf16 Ctrl-Z after CR alone is a key", Encoding::utf16, units(u"\r\x1a\r\n"), "\r\x1a\n"},
    {"utf16 Ctrl-Z after a surrogate is a key", Encoding::utf16, units(u"\xd83c\x1a"), "?\x1a"},
};

class Typed : public testing::TestWithParam<Case> {};

// Each case whole, and in reads of one, two and three bytes.
TEST_P(Typed, InAnyReads)
{
    const Case& c = GetParam();
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, buffer_size}) {
        SCOPED_TRACE("in reads of " + std::to_string(piece) + " bytes");
        const Decoded out = decoded(c.form, c.typed, piece);
        EXPECT_EQ(play::counted(out.bytes), c.taken);
        EXPECT_EQ(out.closed, c.closed);
    }
}

INSTANTIATE_TEST_SUITE_P(, Typed, testing::ValuesIn(cases), play::name_of<Case>);

// Pins: code page 932, as a code page 932 terminal types it, passes byte for
// byte, however it is cut into reads.
TEST(TypedReads, CodePage932PassesAsItIs)
{
    const std::string typed = "\x82\xa0\xff\x80\xe3\x81 3\r\n\x1a";
    for (const std::size_t piece : {std::size_t{1}, buffer_size}) {
        const Decoded out = decoded(Encoding::shift_jis, typed, piece);
        EXPECT_EQ(out.bytes, typed);
        EXPECT_FALSE(out.closed);
    }
}

// Pins: a long run of bytes, many of them leads and trails of characters
// broken anywhere, line ends and Ctrl-Z among them, comes out the same
// however it is cut into reads (and whatever a full buffer cuts off).
TEST(TypedReads, TheSameWhereverReadsAreCut)
{
    const std::string pool = "a\n\r\x1a\0\x80\x81\x82\x9f\xa0\xbf\xc2\xe3\xed\xef\xf0\xf4\x90\xff\x30\xd8\xdc"s;
    std::mt19937 random(16);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::string typed;
    for (int i = 0; i < 20000; ++i) {
        typed += pool[pick(random)];
    }
    for (const Encoding form : {Encoding::utf8, Encoding::utf16}) {
        SCOPED_TRACE(form == Encoding::utf8 ? "UTF-8" : "UTF-16");
        const Decoded whole = decoded(form, typed);
        EXPECT_GT(whole.bytes.size(), typed.size() / 4);
        for (const std::size_t piece : std::initializer_list<std::size_t>{1, 2, 3, 5, 4093}) {
            SCOPED_TRACE("in reads of " + std::to_string(piece) + " bytes");
            const Decoded cut = decoded(form, typed, piece);
            EXPECT_EQ(cut.bytes, whole.bytes);
            EXPECT_EQ(cut.closed, whole.closed);
        }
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
    const std::string taken = decoded(Encoding::utf8, typed).bytes;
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
