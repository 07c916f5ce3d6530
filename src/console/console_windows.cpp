// The console on Windows. A console window gets each text's UTF-16 form
// through WriteConsoleW, which shows it right whatever the console's code
// page; a pipe or a file gets the Shift_JIS bytes through the C runtime's
// text mode, which turns each LF into CR LF (and, reading, CR LF into LF).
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

namespace {

// Set while standard output is a console.
HANDLE console = nullptr;

}  // namespace

void open_platform()
{
    DWORD mode = 0;
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output != INVALID_HANDLE_VALUE && output != nullptr && GetConsoleMode(output, &mode) != 0) {
        console = output;
    }
}

std::size_t read_input(char* buffer, std::size_t size)
{
    const int got = _read(_fileno(stdin), buffer, static_cast<unsigned>(size));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void show_text(const Text& text)
{
    if (console != nullptr) {
        std::wstring_view rest = text.utf16;
        while (!rest.empty()) {
            DWORD written = 0;
            if (WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) == 0 ||
                written == 0) {
                return;
            }
            rest.remove_prefix(std::min<std::size_t>(rest.size(), written));
        }
        return;
    }
    std::string_view rest = text.shift_jis;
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
