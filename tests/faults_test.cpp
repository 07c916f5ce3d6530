// Hostile and broken input through pipes: whatever arrives, the game answers
// each line at most once, keeps its memory small, and ends normally.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "texts.h"

using play::sjis;

namespace {

std::string repeat(const std::string& piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

const std::string to_menu = repeat("\n", 16);

// Sixteen keys that are no Enter: NUL, controls, lone lead and trail bytes.
const std::string any_bytes{'\0',   '\x80', '\xFF', '\x81', '\x9F', '\xE0', '\xFC', '\0',
                            '\xA1', '\x40', '\0',   '\x7F', '\x01', '\x1B', '\x83', '\x0A'};

struct Fault {
    const char* what;
    std::string script;  // the whole input of one run, then end of input
    std::size_t not_implemented;
    const char* answer;  // UTF-8 answer line, or nullptr when the menu ends at end of input
    bool exits = false;  // the script itself ends the closing waits
};

}  // namespace

TEST(Faults, HostileInputEndsNormally)
{
    const Fault faults[] = {
        {"a 50 MB line of letters at the menu", to_menu + std::string(50'000'000, 'x') + "\n3\n", 1, text::rest},
        {"a number of ten million digits", to_menu + std::string(10'000'000, '9') + "\n3\n", 1, text::rest},
        {"a negative number of ten million digits", to_menu + "-" + std::string(10'000'000, '9') + "\n3\n", 1,
         text::rest},
        {"100,000 entries in a row", to_menu + repeat("4\n", 100'000) + "3\n", 100'000, text::rest},
        {"NUL bytes at the menu", to_menu + std::string("\0\0\n", 3) + "1\n", 1, text::explore},
        {"bytes 0x80 to 0xFF at the menu", to_menu + "\x80\xA0\xFF\xFE\n2\n", 1, text::move},
        {"a lone Shift_JIS lead byte at the menu", to_menu + "\x81\n3\n", 1, text::rest},
        {"a lead byte before a digit at the menu", to_menu + std::string{'\x83', '3', '\n'} + "3\n", 1, text::rest},
        {"NUL, control and high bytes end waits like any key", any_bytes + "3\n", 0, text::rest},
        {"CR LF line ends", repeat("\r\n", 16) + "5\r\n3\r\n", 1, text::rest, true},
        {"CR LF line ends with a letter", repeat("\r\n", 16) + "x\r\n3\r\n", 1, text::rest, true},
        {"CR LF line ends, input ending at the menu", repeat("\r\n", 16), 0, nullptr, true},
        {"a line break split from its number", to_menu + "   \t\v\f\r 3", 0, text::rest, true},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        play::Game game = play::start();
        std::string out = play::take_output(game);
        out += play::send(game, f.script);
        [[maybe_unused]] const long peak = play::peak_memory_kib(game);
        out += play::end_input(game);
        EXPECT_EQ(play::exit_code(game), 0);
        EXPECT_EQ(game.error_output, "");
        EXPECT_EQ(out.rfind(sjis(text::title), 0), 0u);
        EXPECT_EQ(count(out, sjis(text::not_implemented)), f.not_implemented);
        const std::string ending = (f.answer != nullptr ? sjis(f.answer) : "") + sjis(text::end_notice);
        EXPECT_TRUE(out.ends_with(ending));
        EXPECT_EQ(count(out, sjis(text::end_notice)), 1u);
#ifndef VARNESHIKA_SANITIZED
        if (!f.exits) {
            EXPECT_GT(peak, 0);
            EXPECT_LT(peak, 16 * 1024) << "KiB";
        }
#endif
    }
}
