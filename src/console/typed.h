// Typed input, counted as code page 932 bytes whatever form it arrives in.
//
// The game counts what the player types in the bytes of a code page 932
// terminal: a wait takes one byte, so a Japanese character ends two waits and
// a half-width katakana one. Where input arrives in another form (a UTF-8
// terminal, the web page, the Windows console's UTF-16), each character is
// turned into its code page 932 bytes before the console's logic sees it,
// from a table that the build makes by the texts' own encoding rule. A
// character without a form, and a byte or code unit that starts none, becomes
// one '?', as Windows' conversion gives.
#pragma once

#include <cstddef>

// The form in which a platform hands typed input over.
enum class InputForm {
    // Code page 932 bytes, passed on as they are: pipes, files, code page 932
    // terminals.
    code_page_932,
    // UTF-8: a UTF-8 terminal, the web page.
    utf8,
    // UTF-16 code units, each as two bytes, the low byte first: the Windows
    // console.
    utf16,
};

// Waits for input as read_input does (console/platform.h) and puts it into
// `buffer` as the code page 932 bytes that a code page 932 terminal would
// have delivered for the same keys; returns how many, at most `size`. A
// character cut off at the end of one read is kept back and joined with the
// next. Sets `ended` once input has ended; a character that the end cut off
// gives one '?' first.
std::size_t read_typed(InputForm form, char* buffer, std::size_t size, bool& ended);
