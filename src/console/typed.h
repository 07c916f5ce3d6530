// Typed input, counted as code page 932 bytes whichever form it arrives in.
//
// The game counts what the player types in the bytes of a code page 932
// terminal: a wait takes one byte, so a Japanese character ends two waits and
// a half-width katakana one. Where input arrives in UTF-8 (a UTF-8 terminal,
// the web page, and the Windows console, whose platform turns its UTF-16
// into UTF-8), each character becomes as many stand-in bytes as its code
// page 932 form has before the console's logic sees it, by a table that the
// build makes with the texts' own encoding rule: which characters have a
// form, and which of those take one byte. The stand-ins are fixed bytes beyond ASCII,
// not the character's own form, which is not kept: the console compares no
// typed byte beyond ASCII with anything. A character without a form, and a
// byte that starts none, becomes one '?', as Windows' conversion gives.
//
// This is only the conversion: bytes in, bytes out. The console reads the
// input (console/platform.h) and keeps what the conversion carries from one
// read to the next.
#pragma once

#include <cstddef>

#include "console/text.h"

// What one read leaves for the next: the start of a UTF-8 character that the
// read cut off, at most three bytes.
struct TypedCarry {
    char held[3] = {};
    std::size_t held_count = 0;
};

// Puts the bytes that the last read left held at the start of `buffer` and
// returns how many: the next read goes right after them, and both go to
// decode_typed together.
std::size_t resume_typed(TypedCarry& carry, char* buffer);

// Turns the `size` bytes at `buffer` (those that resume_typed put back, then
// the read's) into as many stand-in bytes for each character as a code page 932
// terminal would have delivered for the same keys, in place, and returns how
// many. No character takes more of them than in the form it came in, so
// the result is written over what has already been read. A character
// that the read cut off is held in `carry` for the next read.
std::size_t decode_typed(Encoding form, TypedCarry& carry, char* buffer, std::size_t size);

// Input has ended after the `size` bytes that resume_typed put back: writes
// what they count as, as nothing more will come, and returns how many. A
// character that the end cut off gives one '?'.
std::size_t end_typed(char* buffer, std::size_t size);
