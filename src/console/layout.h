// Lays a text out for a terminal narrower than its lines: each line wider
// than the terminal is broken into rows where Japanese typography allows, as
// the texts' places say (console/line_breaks.txt has the rules), and a rule
// (a line of one repeated character) is cut to the width; on a terminal
// shorter than what it shows between two waits, the runs of empty lines are
// shortened. The run only reads the places that the build computed; nothing
// is measured or converted here.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/platform.h"
#include "console/text.h"

// Does a screen that shows `encoding` count a column for each byte? A code
// page 932 terminal does; a UTF-8 terminal, the Windows console and the web
// page count cells, where a wide or full-width character takes two.
inline bool counts_bytes(Encoding encoding)
{
    return encoding == Encoding::shift_jis;
}

// Does the text need laying out on this screen, which shows `encoding`? Not
// where every line fits, nor where nothing is known of the screen.
inline bool needs_layout(const Text& text, Encoding encoding, const Screen& screen)
{
    const std::size_t widest = counts_bytes(encoding) ? text.widest_bytes : text.widest_cells;
    return screen.width != 0 && widest > screen.width;
}

// Writes `before` (line ends owed to the screen: ASCII) and then the text in
// `encoding` (Shift_JIS or UTF-8) into `out`, which holds MOST_LAID_OUT units
// (console/layout_rules.h): each line that is wider than the screen broken
// into rows that fit, each line break written as the screen needs it.
// Returns the units written.
std::size_t lay_out(const Text& text, Encoding encoding, const Screen& screen, std::string_view before, char* out);

// The line breaks in `units`, a text as laid out: each takes the cursor a
// row down.
std::size_t line_breaks(std::string_view units);
// Takes up to `surplus` line breaks out of the runs of empty lines in
// `units`, a text as laid out that starts on a fresh row, so that it takes
// fewer rows: each run loses its share of what all of them can lose, in
// proportion to what it can, and keeps at least one empty line. What is
// left is moved to the front; returns its units.
std::size_t shorten_empty_lines(char* units, std::size_t count, std::size_t surplus);
