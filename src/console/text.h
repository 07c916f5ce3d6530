// A text of the game, in each form it is shown in. Every form is fixed when
// the game is built (tools/build_texts.py); nothing is converted at run time.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The encodings that the texts are kept in, and that a screen shows and a
// keyboard types: Shift_JIS (code page 932), UTF-8, and the UTF-16 of the
// Windows console.
enum class Encoding { shift_jis, utf8, utf16 };

// A place in a text, before one of its characters or at its end, counted
// from the start of its line: the columns before it where a terminal counts
// cells (a wide character takes two) and where it counts Shift_JIS bytes
// (which is also its offset in the line's Shift_JIS form), its offset in the
// line's UTF-8 form, and what a row may do there (console/layout_rules.h).
struct Place {
    std::uint8_t cells;
    std::uint8_t bytes;
    std::uint8_t utf8;
    std::uint8_t marks;
};

struct Text {
    // Code page 932 with LF line breaks: what pipes, files and code page 932
    // terminals get.
    std::string_view shift_jis;
    // For terminals that expect UTF-8, and for the web page.
    std::string_view utf8;
#if defined(_WIN32)
    // For the Windows console, which shows it right in any code page.
    std::wstring_view utf16;
#endif
    // Where a terminal narrower than a line may break it into rows: a place
    // before each character, in order, and one at the text's end; and the
    // index of the place where each line ends (at its line break, or at the
    // text's end). Its UTF-16 offset is a place's index from its line's
    // start, every character being one unit.
    std::span<const Place> places;
    std::span<const std::uint16_t> line_ends;
    // The widest line: a terminal at least this wide shows the text as it is.
    std::uint16_t widest_cells;
    std::uint16_t widest_bytes;
};
