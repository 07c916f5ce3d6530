// The console on Windows. A console window gets each text's UTF-16 form
// through WriteConsoleW, which shows it right whatever the console's code
// page; a pipe or a file gets the Shift_JIS bytes through the C runtime's
// text mode, which turns each LF into CR LF (and, reading, CR LF into LF).
//
// Typing in a console is read as UTF-16 through ReadConsoleW, in the
// console's own line mode (echo, line editing, Enter hands the line over),
// and counted in code page 932 bytes by the console's logic, whatever the
// console's code page; the line mode's rules (CR LF, and a Ctrl-Z that starts
// a line for the end of input) are the console's logic's as well
// (console/typed.h), where the tests of every build run them. The console's
// mode is never changed. A pipe or a file is read as bytes through the C
// runtime's text mode.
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
#include <iterator>
#include <string_view>

#include "console/platform.h"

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

// Reads what the player typed into `buffer` as UTF-16 code units, two bytes
// each, the low byte first, as the console's line mode hands them over; 0 at
// end of input. (Its CR LF and Ctrl-Z are the console's logic's to read.)
std::size_t read_keyboard(char* buffer, std::size_t size)
{
    wchar_t units[1024];
    const DWORD wanted = static_cast<DWORD>(std::min(std::size(units), size / 2));
    DWORD got = 0;
    if (ReadConsoleW(keyboard, units, wanted, &got, nullptr) == 0) {
        return 0;
    }
    for (DWORD i = 0; i < got; ++i) {
        buffer[2 * i] = static_cast<char>(units[i] & 0xFF);
        buffer[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return std::size_t{got} * 2;
}

}  // namespace

Streams open_platform()
{
    Streams streams;
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (is_console(output)) {
        console = output;
        streams.output = Encoding::utf16;
        streams.on_screen = true;
    }
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (is_console(input)) {
        keyboard = input;
        streams.input = Encoding::utf16;
    }
    return streams;
}

std::size_t read_input(char* buffer, std::size_t size)
{
    if (keyboard != nullptr) {
        return read_keyboard(buffer, size);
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

void show_units(std::wstring_view units)
{
    std::wstring_view rest = units;
    while (!rest.empty()) {
        DWORD written = 0;
        if (WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) == 0 ||
            written == 0) {
            return;
        }
        rest.remove_prefix(std::min<std::size_t>(rest.size(), written));
    }
}

void show_units(std::string_view units)
{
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
