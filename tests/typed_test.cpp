// Typed input as the console's logic sees it: whatever form a platform hands
// it over in, the code page 932 bytes that a code page 932 terminal would
// have delivered, however the input is cut into reads.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "fake_platform.h"
#include "in_child.h"

using fake::in_child;
using fake::rest_of_input;

namespace {

// What the console's logic takes from `deliveries` (one per read; an empty
// one is an end of input) handed over in `form`.
std::string typed_as(InputForm form, const std::vector<std::string>& deliveries)
{
    return in_child([&] {
        fake::set_input_form(form);
        fake::set_input(deliveries);
        open_console();
        return rest_of_input();
    });
}

// `typed` cut into reads of `piece` bytes.
std::vector<std::string> pieces(const std::string& typed, std::size_t piece)
{
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < typed.size(); at += piece) {
        reads.push_back(typed.substr(at, piece));
    }
    return reads;
}

struct Case {
    std::string typed;
    std::string taken;
};

// Each case whole, and cut into reads of each size in `cuts`.
void expect_cases(InputForm form, const std::vector<Case>& cases, std::initializer_list<std::size_t> cuts)
{
    for (const Case& c : cases) {
        for (const std::size_t cut : cuts) {
            EXPECT_EQ(typed_as(form, pieces(c.typed, cut)), c.taken)
                << "typed \"" << c.typed << "\" in reads of " << cut << " bytes";
        }
    }
}

// glibc's own code page 932 converter, the reference: the bytes of one
// character, or none where it has no form.
std::string glibc_convert(std::string_view text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string out(16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* o = out.data();
    size_t out_left = out.size();
    const bool done = iconv(cd, &in, &in_left, &o, &out_left) != static_cast<size_t>(-1);
    iconv_close(cd);
    out.resize(done ? out.size() - out_left : 0);
    return out;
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

// Pins: ASCII passes as it is; every other character becomes its code page
// 932 bytes (half-width katakana one, the IBM rows preferred), or one '?'
// where it has no form of its own; a broken sequence is one '?' for as much
// of it as could have begun a character; a character cut across reads is
// joined; and the end of input inside one gives one '?'.
TEST(Typed, Utf8BecomesCodePage932)
{
    const std::vector<Case> cases = {
        {"a\x01\x1b\x7f\t\r\n", "a\x01\x1b\x7f\t\r\n"},
        {"あ\n", "\x82\xa0\n"},
        {"漢字", "\x8a\xbf\x8e\x9a"},
        {"ｱ", "\xb1"},
        {"３", "\x82\x52"},
        {"3あ\n", "3\x82\xa0\n"},
        {"§", "\x81\x98"},             // two bytes of UTF-8, two of code page 932
        {"ⅰ纊", "\xfa\x40\xfa\x5c"},   // the IBM rows, not the NEC-selected ones
        {"\xee\x80\x80", "\xf0\x40"},  // U+E000, the first user-defined character
        {"🌙", "?"},
        {"é", "?"},
        {"〜", "?"},  // U+301C: code page 932 would read its bytes back as U+FF5E
        {"−", "?"},   // U+2212, read back as U+FF0D
        {"\xff", "?"},
        {"\x80", "?"},
        {"\xc0\x80", "??"},
        {"\xe3\x81"
         "A",
         "?A"},
        {"\xed\xa0\x80", "???"},       // a surrogate in UTF-8
        {"\xf4\x90\x80\x80", "????"},  // past U+10FFFF
        {"\xf0\x9f\x8c"
         "A",
         "?A"},
        {"\xe3\x81", "?"},
        {"a\xf0\x9f", "a?"},
    };
    expect_cases(InputForm::utf8, cases, {1, 2, 4096});
    // A terminal's end of input inside a character ends it for good.
    EXPECT_EQ(typed_as(InputForm::utf8, {"\xe3", "", "\x81\x82"}), "?");
}

// Pins: the same for the Windows console's UTF-16 code units: a surrogate
// pair is a character without a form, and so is either half alone.
TEST(Typed, Utf16BecomesCodePage932)
{
    using namespace std::string_literals;
    const std::vector<Case> cases = {
        {"a\0\n\0"s, "a\n"},
        {"\x42\x30\x22\x6f\x57\x5b"s, "\x82\xa0\x8a\xbf\x8e\x9a"},  // あ漢字
        {"\x71\xff\x13\xff"s, "\xb1\x82\x52"},                      // ｱ３
        {"\x3c\xd8\x19\xdf"s, "?"},                                 // 🌙
        {"\x3c\xd8"s + "a\0"s, "?a"},
        {"\x19\xdf"s, "?"},
        {"\x3c\xd8"s, "?"},
        {"\x1c\x30"s, "?"},  // 〜 U+301C
    };
    expect_cases(InputForm::utf16, cases, {1, 2, 3, 4096});
}

// Pins: a long run of bytes, many of them leads and trails of characters
// broken anywhere, comes out the same however it is cut into reads (and
// whatever a full buffer cuts off).
TEST(Typed, TheSameWhereverReadsAreCut)
{
    const std::string pool = "a\n\x80\x81\x82\x9f\xa0\xbf\xc2\xe3\xed\xef\xf0\xf4\x90\xff\x30\xd8\xdc";
    std::mt19937 random(16);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::string typed;
    for (int i = 0; i < 20000; ++i) {
        typed += pool[pick(random)];
    }
    for (const InputForm form : {InputForm::utf8, InputForm::utf16}) {
        const std::string whole = typed_as(form, {typed});
        EXPECT_GT(whole.size(), typed.size() / 4);
        for (const std::size_t cut : std::initializer_list<std::size_t>{1, 2, 3, 5, 4093}) {
            EXPECT_EQ(typed_as(form, pieces(typed, cut)), whole) << "in reads of " << cut << " bytes";
        }
    }
}

// Pins: code page 932 input is passed on byte for byte, lead bytes and all.
TEST(Typed, CodePage932PassesAsItIs)
{
    const std::string bytes = "\x82\xa0\xff\x80\xe3\x81 3\n";
    EXPECT_EQ(typed_as(InputForm::code_page_932, pieces(bytes, 1)), bytes);
}

// Pins: for every character of the Basic Multilingual Plane, the bytes the
// game counts are those of glibc's CP932 where glibc reads them back as the
// same character, and one '?' where it has none or only one that reads back
// as another (the one-way characters).
TEST(Typed, EveryCharacterAsGlibcWritesIt)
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
    // No form holds a line break, so the forms are the report's lines.
    const std::string taken = typed_as(InputForm::utf8, {typed});
    std::size_t from = 0;
    std::size_t with_form = 0;
    std::size_t one_way = 0;
    for (const char32_t code : codes) {
        const std::size_t end = taken.find('\n', from);
        ASSERT_NE(end, std::string::npos);
        const std::string form = taken.substr(from, end - from);
        from = end + 1;
        const std::string character = utf8_of(code);
        const std::string theirs = glibc_convert(character, "CP932", "UTF-8");
        const bool round_trip = !theirs.empty() && glibc_convert(theirs, "UTF-8", "CP932") == character;
        if (round_trip) {
            ++with_form;
        } else if (!theirs.empty()) {
            ++one_way;
        }
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
        EXPECT_EQ(form, round_trip ? theirs : "?") << name;
    }
    EXPECT_EQ(from, taken.size());
    EXPECT_GT(with_form, 9000U);
    EXPECT_LT(one_way, 16U);
}
