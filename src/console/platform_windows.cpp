// The console on Windows. A console window is written and read in UTF-16,
// through WriteConsoleW and ReadConsoleW, so that the Japanese reads right
// whatever the console's code page: each text's UTF-8 form becomes UTF-16 on
// its way out, and what is typed becomes UTF-8, which the console's logic
// counts in code page 932 bytes as on every terminal (console/typed.h). The
// console's own line mode (echo, line editing, Enter hands the line over)
// reads the keys, and its rules, CR LF and a Ctrl-Z that starts a line for
// the end of input, are kept by console/windows_console.h, where the tests
// of every build run them. The console's mode is never changed. A pipe or a
// file gets the Shift_JIS bytes, and is read as bytes, through the C
// runtime's text mode, which turns each LF into CR LF (and, reading, CR LF
// into LF).
//
// Before each text the console window's size is read again, so that a text
// wider than the window is laid out in rows that fit it, and one taller than
// it loses empty lines, and its mode, to see whether it echoes what is typed.
//
// Console handles and pipes are blocking on Windows: a read waits for the
// player and a write for the reader, so nothing here needs to sleep and retry
// as the POSIX console does for descriptors left non-blocking. (Only the
// long-superseded PIPE_NOWAIT mode of named pipes would differ.)
// Without NOMINMAX, <windows.h> defines min and max as macros.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "console/platform.h"
#include "console/windows_console.h"

namespace {

// Set while standard output is a console.
HANDLE console = nullptr;
// Set while standard input is a console.
HANDLE keyboard = nullptr;

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// What the player typed since the last read, as the console's line mode
// hands it over: up to `most` UTF-16 code units; 0 at end of input.
std::size_t read_keyboard(char16_t* units, std::size_t most)
{
    DWORD got = 0;
    if (ReadConsoleW(keyboard, units, static_cast<DWORD>(most), &got, nullptr) == 0) {
        return 0;
    }
    return got;
}

// What the console's line mode carries from one read of the keyboard to the
// next.
ConsoleCarry typed{};

// Shows UTF-16 code units on the console, to the last.
bool show_on_console(const char16_t* units, std::size_t count)
{
    while (count > 0) {
        DWORD written = 0;
        if (WriteConsoleW(console, units, static_cast<DWORD>(count), &written, nullptr) == 0 || written == 0) {
            return false;
        }
        const std::size_t shown = std::min<std::size_t>(count, written);
        units += shown;
        count -= shown;
    }
    return true;
}

}  // namespace

Streams open_platform()
{
    Streams streams;
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (is_console(output)) {
        console = output;
        streams.output = Encoding::utf8;
        streams.on_screen = true;
    }
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (is_console(input)) {
        keyboard = input;
        streams.input = Encoding::utf8;
    }
    return streams;
}

std::size_t read_input(char* buffer, std::size_t size)
{
    if (keyboard != nullptr) {
        return read_console(typed, read_keyboard, buffer, size);
    }
    const int got = _read(_fileno(stdin), buffer, static_cast<unsigned>(size));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

Terminal look_at_terminal()
{
    Terminal terminal;
    terminal.ends_on_fresh_row = true;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(console, &info) != 0 && info.srWindow.Right > info.srWindow.Left) {
        // One column less than the window: a console moves to the next row
        // as soon as a row's last column is written, so a row that filled it
        // would be followed by an empty one.
        terminal.screen.width = static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left);
        terminal.screen.height = static_cast<std::size_t>(info.srWindow.Bottom - info.srWindow.Top + 1);
    }
    DWORD mode = 0;
    if (keyboard != nullptr && GetConsoleMode(keyboard, &mode) != 0) {
        terminal.echo.typed = true;
        terminal.echo.shows_lf = (mode & ENABLE_ECHO_INPUT) != 0;
    }
    return terminal;
}

void show_units(std::string_view units)
{
    if (console != nullptr) {
        write_console(units, show_on_console);
        return;
    }
    std::string_view rest = units;
    while (!rest.empty()) {
        // In text mode the count is of the text's own bytes, the added CRs
        // not included.
        const int written = _write(_fileno(stdout), rest.data(), static_cast<unsigned>(rest.size()));
        if (written <= 0) {
            return;
        }
        rest.remove_prefix(std::min(rest.size(), static_cast<std::size_t>(written)));
    }
}
