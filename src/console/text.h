// A text of the game, in each form it is shown in. Every form is fixed when
// the game is built (tools/build_texts.py); nothing is converted at run time.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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
    // How each character is laid out, one class a character in text order
    // (console/layout_rules.h): where a terminal narrower than a line may
    // break it into rows, and what each character takes in each form.
    std::span<const std::uint8_t> classes;
    // The widest line in columns, where a terminal counts cells (a wide
    // character takes two) and where it counts Shift_JIS bytes: a terminal
    // at least this wide shows the text as it is.
    std::uint16_t widest_cells;
    std::uint16_t widest_bytes;
};
