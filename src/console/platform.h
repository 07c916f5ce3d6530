// What each platform gives the console channel: how input arrives and how a
// text leaves. Everything else of the console is shared (console.cpp).
//
// The game reaches these only through console.h, even where a console
// operation just passes a call on (open_console, write_text): console.h is
// the one door to the terminal, so a platform can be swapped (the tests link
// one of their own) or given more to do without the game changing.
#pragma once

#include <cstddef>

#include "console/text.h"

// The form in which a platform hands typed input over; the console turns it
// into code page 932 bytes (console/typed.h).
enum class InputForm {
    // Code page 932 bytes, passed on as they are: pipes, files, code page 932
    // terminals.
    code_page_932,
    // UTF-8: a UTF-8 terminal, the web page.
    utf8,
    // UTF-16 code units, each as two bytes, the low byte first, as the
    // Windows console's line mode hands them over: a line ends in CR LF, and
    // a Ctrl-Z that starts a line ends input.
    utf16,
};

// Readies the standard streams, picks the form the texts are shown in, and
// returns the form that typed input arrives in. Called once, before anything
// else.
InputForm open_platform();

// Waits until input arrives, then copies up to `size` bytes of it, in the
// form open_platform named, into `buffer` and returns how many; 0 at end of
// input or on a read error.
std::size_t read_input(char* buffer, std::size_t size);

// Shows one text in full, in the form this run shows; a failure is ignored.
void show_text(const Text& text);
