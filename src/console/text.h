// A text of the game, in each form it is shown in. Both forms are fixed when
// the game is built (tools/build_texts.py); the Windows console's UTF-16 is
// its platform's own (console/windows_console.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The encodings that the texts are kept in, and that the console's logic
// shows and reads: Shift_JIS (code page 932) and UTF-8.
enum class Encoding { shift_jis, utf8 };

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
    // For terminals that expect UTF-8, the web page and the Windows console.
    std::string_view utf8;
    // Where a terminal narrower than a line may break it into rows: a place
    // before each character, in order, and one at the text's end; and the
    // index of the place where each line ends (at its line break, or at the
    // text's end).
    std::span<const Place> places;
    std::span<const std::uint16_t> line_ends;
    // The widest line: a terminal at least this wide shows the text as it is.
    std::uint16_t widest_cells;
    std::uint16_t widest_bytes;
};
