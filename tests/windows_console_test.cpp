// The Windows console's side of the console, in process, on any build: what
// its line mode hands over becomes the UTF-8 that the console's logic counts,
// by the line mode's rules, however the console cuts it into reads; and a
// text's UTF-8 becomes the UTF-16 that the console shows, in writes that each
// end on a whole character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "all_texts.h"
#include "console/typed.h"
#include "console/windows_console.h"
#include "harness/encoding.h"
#include "harness/names.h"

namespace {

// What the console's line mode has still to hand over, and in reads of at
// most how many units.
struct Keyboard {
    std::u16string typed;
    std::size_t piece = CONSOLE_UNITS;
    // It was asked for more once it had nothing left.
    bool ran_dry = false;
};
Keyboard keyboard;

std::size_t read_keyboard(char16_t* units, std::size_t most)
{
    const std::size_t count = std::min({most, keyboard.piece, keyboard.typed.size()});
    keyboard.ran_dry = count == 0;
    std::copy_n(keyboard.typed.begin(), count, units);
    keyboard.typed.erase(0, count);
    return count;
}

struct Read {
    // What the console's logic takes, each byte beyond ASCII written '#'.
    std::string taken;
    // Input ended before the line mode had handed over all that was typed.
    bool closed = false;
};

// What a run's waits take of `typed`, handed over in reads of `piece` units
// into a buffer of `room` bytes: the UTF-8 of every read, then counted as the
// console's logic counts it.
Read read_all(std::u16string_view typed, std::size_t piece, std::size_t room = 4096)
{
    keyboard = {std::u16string(typed), piece};
    ConsoleCarry carry{};
    std::string utf8;
    // Exactly the room, so that a write past it is a fault that the
    // sanitized build stops at.
    std::vector<char> buffer(room);
    for (std::size_t got; (got = read_console(carry, read_keyboard, buffer.data(), room)) > 0;) {
        EXPECT_LE(got, room);
        utf8.append(buffer.data(), got);
    }
    const bool closed = !keyboard.ran_dry;
    // Ended, input stays ended: the console is not read again.
    keyboard.ran_dry = false;
    EXPECT_EQ(read_console(carry, read_keyboard, buffer.data(), room), 0U);
    EXPECT_FALSE(keyboard.ran_dry);

    TypedCarry held{};
    // Room after the bytes for the start of a character held at their end.
    std::string bytes = utf8 + std::string(3, '\0');
    std::size_t count = decode_typed(Encoding::utf8, held, bytes.data(), utf8.size());
    count += end_typed(bytes.data() + count, resume_typed(held, bytes.data() + count));
    return {play::counted(bytes.substr(0, count)), closed};
}

struct Case {
    std::string what;
    std::u16string typed;
    std::string taken;
    bool closed = false;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

using namespace std::string_literals;

// Pins: each character counts as the bytes of its code page 932 form, or as
// one '?' where it has none: a surrogate pair is a character beyond any such
// form, and so is either half alone. CR LF is LF, a CR alone stays a CR, and
// a Ctrl-Z that starts a line ends input, the rest of that read with it.
const std::vector<Case> cases = {
    {"a letter and a line end", u"a\n", "a\n"},
    {"hiragana and kanji", u"あ漢字", "######"},
    {"half-width katakana and a full-width digit", u"ｱ３", "###"},
    {"an emoji", u"🌙", "?"},
    {"a letter, an emoji and kanji", u"a🌙漢字", "a?####"},
    {"a high surrogate before a letter", u"\xd83c"s + u"a", "?a"},
    {"a lone low surrogate", u"\xdf19", "?"},
    {"the end after a high surrogate", u"\xd83c", "?"},
    {"two high surrogates and a pair", u"\xd83c\xd83c\xd83c\xdf19", "???"},
    {"U+301C", u"〜", "?"},
    {"CR LF is LF", u"3\r\n\r\n", "3\n\n"},
    {"CR alone stays CR", u"a\rb\r\r\n", "a\rb\r\n"},
    {"CR at the end of input", u"a\r", "a\r"},
    {"Ctrl-Z first ends input", u"\x1a\r\nabc\r\n", "", true},
    {"Ctrl-Z starting a later line ends input", u"a\r\n\x1a"s + u"b\r\n3\r\n", "a\n", true},
    {"Ctrl-Z after LF alone ends input", u"a\n\x1a" + u"3\n"s, "a\n", true},
    {"Ctrl-Z inside a line is a key", u"a\x1a\r\n", "a\x1a\n"},
    {"Ctrl-Z after CR alone is a key", u"\r\x1a\r\n", "\r\x1a\n"},
    {"Ctrl-Z after a surrogate is a key", u"\xd83c\x1a", "?\x1a"},
};

class ConsoleReads : public testing::TestWithParam<Case> {};

// Each case whole, and in reads of one, two and three units, which cut a CR
// LF or a surrogate pair across two reads; and into buffers with room for
// only one or two units.
TEST_P(ConsoleReads, InAnyReads)
{
    const Case& c = GetParam();
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, CONSOLE_UNITS}) {
        SCOPED_TRACE("in reads of " + std::to_string(piece) + " units");
        const Read read = read_all(c.typed, piece);
        EXPECT_EQ(read.taken, c.taken);
        EXPECT_EQ(read.closed, c.closed);
    }
    for (const std::size_t room : {std::size_t{4}, std::size_t{6}}) {
        SCOPED_TRACE("into " + std::to_string(room) + " bytes");
        EXPECT_EQ(read_all(c.typed, CONSOLE_UNITS, room).taken, c.taken);
    }
}

INSTANTIATE_TEST_SUITE_P(, ConsoleReads, testing::ValuesIn(cases), play::name_of<Case>);

// What write_console hands the console, one entry per write.
std::vector<std::u16string> writes;
bool take_write(const char16_t* units, std::size_t count)
{
    writes.emplace_back(units, count);
    return true;
}

// The UTF-16 code units of a UTF-8 text, by glibc.
std::u16string utf16_of(std::string_view utf8)
{
    const std::string bytes = play::converted(utf8, "UTF-16LE", "UTF-8").value();
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t at = 0; at < units.size(); ++at) {
        units[at] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * at]) |
                                          static_cast<unsigned char>(bytes[2 * at + 1]) << 8);
    }
    return units;
}

}  // namespace

// Pins: every text of the game is shown as the UTF-16 that glibc makes of its
// UTF-8, in one write.
TEST(ConsoleWrites, EveryTextAsGlibcConvertsIt)
{
    for (const CatalogEntry& entry : ALL_TEXTS) {
        SCOPED_TRACE(entry.name);
        writes.clear();
        write_console(entry.text.utf8, take_write);
        ASSERT_EQ(writes.size(), 1U);
        EXPECT_EQ(writes[0], utf16_of(entry.text.utf8));
    }
}

// Pins: a text longer than a write takes is cut between whole characters, a
// surrogate pair never split, wherever a character falls on the edge.
TEST(ConsoleWrites, LongTextsCutBetweenCharacters)
{
    for (const std::string character : {"あ", "🌙", "\n"}) {
        for (std::size_t shift = 0; shift < 4; ++shift) {
            std::string text(shift, 'a');
            while (text.size() < 3 * CONSOLE_UNITS * character.size()) {
                text += character;
            }
            SCOPED_TRACE(character + " after " + std::to_string(shift) + " letters");
            writes.clear();
            write_console(text, take_write);
            std::u16string shown;
            for (const std::u16string& units : writes) {
                ASSERT_LE(units.size(), CONSOLE_UNITS);
                ASSERT_FALSE(units.empty());
                EXPECT_FALSE(units.back() >= 0xD800 && units.back() <= 0xDBFF);
                shown += units;
            }
            EXPECT_EQ(shown, utf16_of(text));
        }
    }
}

// Pins: a write that failed ends the text there; a sequence cut short shows
// as one U+FFFD, and nothing past the text is read.
TEST(ConsoleWrites, StopsAtAFailedWriteAndAtTheTextsEnd)
{
    static std::size_t tries = 0;
    tries = 0;
    const std::string text(3 * CONSOLE_UNITS, 'a');
    write_console(text, [](const char16_t*, std::size_t) {
        ++tries;
        return false;
    });
    EXPECT_EQ(tries, 1U);

    const std::vector<char> cut = {'a', '\xe3', '\x81'};
    writes.clear();
    write_console({cut.data(), cut.size()}, take_write);
    EXPECT_EQ(writes, std::vector<std::u16string>{u"a\xfffd"});
}
