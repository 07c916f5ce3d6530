// The Windows console as the game reads and writes it. What the console's
// line mode hands over in UTF-16 becomes UTF-8, the bytes that the console's
// logic counts in code page 932 bytes (console/typed.h), by the line mode's
// rules: CR LF is LF, as the C runtime's text mode reads it, and a Ctrl-Z
// that starts a line ends input. A text's UTF-8 becomes the UTF-16 that the
// console shows right whatever its code page.
//
// Plain code that calls nothing of Windows, so that the tests of every build
// run it: the platform (platform_windows.cpp) hands it the console's read and
// write, and it converts through a fixed buffer of its own.
#pragma once

#include <cstddef>
#include <string_view>

// The most UTF-16 code units that one read or one write of the console takes.
inline constexpr std::size_t CONSOLE_UNITS = 2048;

// Reads up to `most` UTF-16 code units of what was typed into `units`, as the
// console's line mode hands them over, and returns how many; 0 at end of
// input or on a failure.
using ReadUnits = std::size_t (*)(char16_t* units, std::size_t most);

// Shows `count` UTF-16 code units in full; false where that failed.
using WriteUnits = bool (*)(const char16_t* units, std::size_t count);

// What one read of the console leaves for the next.
struct ConsoleCarry {
    // A CR or a high surrogate that ended the last read: the unit after it
    // decides what it is. 0 for none.
    char16_t held = 0;
    // The next unit starts a line.
    bool line_start = true;
    // Input has ended, by a Ctrl-Z that started a line or at the console's
    // own end; nothing after it counts.
    bool closed = false;
};

// Waits for what the player types and writes it into `buffer` as UTF-8, up
// to `size` bytes (room for one character at least: 4), and returns how
// many; 0 once input has ended. A surrogate without its other half, which
// is no character, becomes a byte that starts no UTF-8 character, which the
// console's logic counts as one '?'. A CR or a high surrogate that a read
// ends with is held in `carry` for the next; where input ends after one, a
// CR stays a CR and a high surrogate is a '?'.
std::size_t read_console(ConsoleCarry& carry, ReadUnits read, char* buffer, std::size_t size);

// Shows a text's UTF-8 as UTF-16, in writes of up to CONSOLE_UNITS units that
// each end on a whole character; stops at a write that failed.
void write_console(std::string_view utf8, WriteUnits write);
