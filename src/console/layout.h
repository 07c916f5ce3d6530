// Lays a text out for a terminal narrower than its lines: each line wider
// than the terminal is broken into rows where Japanese typography allows, as
// the texts' places say (console/line_breaks.txt has the rules). The run
// only reads the places that the build computed; nothing is measured or
// converted here.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/text.h"

// Does a screen that shows `encoding` count a column for each byte? A code
// page 932 terminal does; a UTF-8 terminal, the Windows console and the web
// page count cells, where a wide or full-width character takes two.
inline bool counts_bytes(Encoding encoding)
{
    return encoding == Encoding::shift_jis;
}

// The screen a text is laid out for.
struct Screen {
    // Its width in columns; 0 where it is unknown, or no terminal, and
    // nothing is laid out.
    std::size_t width = 0;
    // Every line break is written as CR LF: the terminal maps no LF to CR LF.
    bool crlf = false;
};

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
#if defined(_WIN32)
// The same in the text's UTF-16 form, for the Windows console.
std::size_t lay_out_utf16(const Text& text, const Screen& screen, std::string_view before, wchar_t* out);
#endif
