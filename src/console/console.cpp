// Stream-level console: plain stdio, no screen control, no raw keyboard.
//
// Standard output gets the Shift_JIS bytes exactly, except where a terminal
// could not show them: a POSIX terminal whose locale asks for UTF-8 gets each
// text converted to UTF-8, and a Windows console gets it as UTF-16, which it
// shows right whatever its code page. All platform code is in this file.
#include "console/console.h"

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

#if defined(_WIN32)
#include <windows.h>
#define VARNESHIKA_POSIX 0
#define VARNESHIKA_WINDOWS 1
#elif defined(__unix__) || defined(__APPLE__)
#include <cstdlib>
#include <iconv.h>
#include <unistd.h>
#define VARNESHIKA_POSIX 1
#define VARNESHIKA_WINDOWS 0
#else
#define VARNESHIKA_POSIX 0
#define VARNESHIKA_WINDOWS 0
#endif

namespace {

// Big enough for any text of the game in one piece, so that each text leaves
// in a single write.
char output_buffer[8192];
char input_buffer[4096];

#if VARNESHIKA_POSIX

// Open only while standard output is a terminal that expects UTF-8.
iconv_t to_utf8;
bool converting = false;

// Is c the same letter as lower (an ASCII lower-case letter or digit)?
bool same_letter(char c, char lower)
{
    return c == lower || (lower >= 'a' && lower <= 'z' && c == lower - 'a' + 'A');
}

// Does the codeset name "UTF-8" or "utf8", in any letter case?
bool names_utf8(const char* codeset, std::size_t length)
{
    if (length == 5) {
        return same_letter(codeset[0], 'u') && same_letter(codeset[1], 't') && same_letter(codeset[2], 'f') &&
               codeset[3] == '-' && codeset[4] == '8';
    }
    if (length == 4) {
        return same_letter(codeset[0], 'u') && same_letter(codeset[1], 't') && same_letter(codeset[2], 'f') &&
               codeset[3] == '8';
    }
    return false;
}

// Does the locale that the environment names (LC_ALL, else LC_CTYPE, else
// LANG) use UTF-8? The locale is only read, never set.
bool locale_wants_utf8()
{
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            name = value;
            break;
        }
    }
    if (name == nullptr) {
        return false;
    }
    // language_TERRITORY.codeset@modifier; macOS also sets a bare "UTF-8".
    const char* dot = std::strchr(name, '.');
    const char* codeset = dot != nullptr ? dot + 1 : name;
    const char* at = std::strchr(codeset, '@');
    std::size_t length = at != nullptr ? static_cast<std::size_t>(at - codeset) : std::strlen(codeset);
    return names_utf8(codeset, length);
}

// Converts a Shift_JIS text to UTF-8 and hands it to stdout in pieces that
// fit the stack; a byte that will not convert goes out as it is.
void put_converted(const char* text, std::size_t length)
{
    char* in = const_cast<char*>(text);  // iconv's signature; the text is not changed
    std::size_t in_left = length;
    while (in_left > 0) {
        char converted[2048];
        char* out = converted;
        std::size_t out_left = sizeof converted;
        std::size_t result = iconv(to_utf8, &in, &in_left, &out, &out_left);
        std::fwrite(converted, 1, sizeof converted - out_left, stdout);
        if (result == static_cast<std::size_t>(-1) && out == converted) {
            std::fwrite(in, 1, 1, stdout);
            ++in;
            --in_left;
        }
    }
}

#endif

#if VARNESHIKA_WINDOWS

// Set while standard output is a console. Bytes written to a console through
// the C runtime are shown in the console's code page, which is seldom 932;
// UTF-16 through WriteConsoleW is shown right in any.
HANDLE console = nullptr;

// Writes a Shift_JIS text to the console as UTF-16, in pieces that end after a
// line break (a byte that is never part of a two-byte character).
void put_on_console(const char* text, std::size_t length)
{
    constexpr std::size_t room = 4096;  // a Shift_JIS byte never makes more than one UTF-16 unit
    wchar_t wide[room];
    while (length > 0) {
        std::size_t piece = length;
        if (piece > room) {
            piece = room;
            while (piece > 1 && text[piece - 1] != '\n') {
                --piece;
            }
        }
        const int count = MultiByteToWideChar(932, 0, text, static_cast<int>(piece), wide, static_cast<int>(room));
        DWORD written = 0;
        WriteConsoleW(console, wide, static_cast<DWORD>(count), &written, nullptr);
        text += piece;
        length -= piece;
    }
}

#endif

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// Gives c back to standard input unless it marks end of input.
void put_back(int c)
{
    if (c != EOF) {
        std::ungetc(c, stdin);
    }
}

}  // namespace

void open_console()
{
#if VARNESHIKA_POSIX
    // A reader that has gone away must not kill the game: its writes just fail.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    std::setvbuf(stdin, input_buffer, _IOFBF, sizeof input_buffer);
#if VARNESHIKA_WINDOWS
    DWORD mode = 0;
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output != INVALID_HANDLE_VALUE && output != nullptr && GetConsoleMode(output, &mode) != 0) {
        console = output;
    }
#endif
#if VARNESHIKA_POSIX
    if (isatty(STDOUT_FILENO) == 1 && locale_wants_utf8()) {
        to_utf8 = iconv_open("UTF-8", "CP932");
        // (iconv_t)-1 is how iconv_open says no.
        converting = to_utf8 != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
    }
#endif
}

void write_text(const char* text)
{
    std::size_t length = std::strlen(text);
#if VARNESHIKA_POSIX
    if (converting) {
        put_converted(text, length);
        std::fflush(stdout);
        return;
    }
#elif VARNESHIKA_WINDOWS
    if (console != nullptr) {
        put_on_console(text, length);
        return;
    }
#endif
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
}

void wait_key()
{
    std::getchar();
}

int read_choice(std::int32_t& choice)
{
    int c = std::getchar();
    while (is_space(c)) {
        c = std::getchar();
    }
    if (c == EOF) {
        return EOF;
    }
    const bool negative = c == '-';
    if (c == '+' || c == '-') {
        c = std::getchar();
        if (c == EOF) {
            return EOF;
        }
    }
    if (!is_digit(c)) {
        put_back(c);
        return 0;
    }
    // Past the limit the digits are still read, so that the whole number is
    // consumed, but no longer added up.
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int32_t>::min();
    const std::int64_t limit = negative ? -least : most;
    std::int64_t magnitude = 0;
    while (is_digit(c)) {
        if (magnitude <= limit) {
            magnitude = magnitude * 10 + (c - '0');
        }
        c = std::getchar();
    }
    put_back(c);
    if (magnitude > limit) {
        magnitude = limit;
    }
    choice = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return 1;
}

void discard_line()
{
    int c = std::getchar();
    while (c != '\n' && c != EOF) {
        c = std::getchar();
    }
}
