// Converts between the Windows console's UTF-16 and the UTF-8 that the
// console's logic handles, unit by unit, with nothing on the heap.
#include "console/windows_console.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';
// What the console's line mode types for Ctrl-Z.
constexpr char16_t CTRL_Z = 0x1A;
// A byte that starts no UTF-8 character, which the console's logic counts as
// one '?': what a surrogate without its other half becomes.
constexpr char BROKEN = static_cast<char>(0xFF);
// What a text's broken UTF-8 would show as (the texts, being the build's
// own, have none).
constexpr char32_t REPLACEMENT = 0xFFFD;
// The most UTF-8 bytes that one unit becomes: three for a character of the
// Basic Multilingual Plane. One unit held from the read before can add one
// more (a CR, or a surrogate pair's fourth byte).
constexpr std::size_t MOST_BYTES_A_UNIT = 3;

bool is_high_surrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

char* put_utf8(char32_t code, char* out)
{
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | code >> 6);
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | code >> 12);
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | code >> 18);
        *out++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Writes at `out` what one typed unit makes, after the unit held before it,
// by the line mode's rules; returns where the next goes.
char* take_unit(ConsoleCarry& carry, char16_t unit, char* out)
{
    const char16_t held = std::exchange(carry.held, char16_t{0});
    if (held == CR) {
        if (unit == LF) {
            *out++ = '\n';
            carry.line_start = true;
            return out;
        }
        // A CR alone stays a CR, and starts no line.
        *out++ = '\r';
        carry.line_start = false;
    } else if (held != 0) {
        carry.line_start = false;
        if (is_low_surrogate(unit)) {
            // Each half holds ten bits of the code point's offset past U+FFFF.
            const char32_t code = 0x10000U + ((held & 0x3FFU) << 10 | (unit & 0x3FFU));
            return put_utf8(code, out);
        }
        *out++ = BROKEN;
    }
    if (unit == CR || is_high_surrogate(unit)) {
        carry.held = unit;
        return out;
    }
    if (carry.line_start && unit == CTRL_Z) {
        carry.closed = true;
        return out;
    }
    carry.line_start = unit == LF;
    if (is_low_surrogate(unit)) {
        *out++ = BROKEN;
        return out;
    }
    return put_utf8(unit, out);
}

// Input has ended: what the held unit, if any, comes to.
char* end_input(ConsoleCarry& carry, char* out)
{
    carry.closed = true;
    const char16_t held = std::exchange(carry.held, char16_t{0});
    if (held == CR) {
        *out++ = '\r';
    } else if (held != 0) {
        *out++ = BROKEN;
    }
    return out;
}

// The code point of the UTF-8 character at `at`, which moves past it.
char32_t next_code(std::string_view utf8, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    if (lead < 0x80) {
        return lead;
    }
    const std::size_t length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0) {
        return REPLACEMENT;
    }
    char32_t code = lead & (0x7FU >> length);
    for (std::size_t taken = 1; taken < length; ++taken) {
        if (at == utf8.size() || (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) {
            return REPLACEMENT;
        }
        code = code << 6 | (static_cast<unsigned char>(utf8[at++]) & 0x3FU);
    }
    return code;
}

}  // namespace

std::size_t read_console(ConsoleCarry& carry, ReadUnits read, char* buffer, std::size_t size)
{
    // As many units as the buffer has room for, with the one held before.
    const std::size_t most = size > MOST_BYTES_A_UNIT ? std::min(CONSOLE_UNITS, (size - 1) / MOST_BYTES_A_UNIT) : 0;
    char16_t units[CONSOLE_UNITS];
    char* out = buffer;
    // A read that brought only a held unit, or a line whose CR LF is split
    // across reads, brings nothing yet: read on.
    while (out == buffer && !carry.closed) {
        const std::size_t got = most > 0 ? read(units, most) : 0;
        if (got == 0) {
            out = end_input(carry, out);
            break;
        }
        for (std::size_t at = 0; at < got && !carry.closed; ++at) {
            out = take_unit(carry, units[at], out);
        }
    }
    return static_cast<std::size_t>(out - buffer);
}

void write_console(std::string_view utf8, WriteUnits write)
{
    char16_t units[CONSOLE_UNITS];
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        // Room for a surrogate pair, so that no write ends inside one.
        if (count + 2 > CONSOLE_UNITS) {
            if (!write(units, count)) {
                return;
            }
            count = 0;
        }
        const char32_t code = next_code(utf8, at);
        if (code < 0x10000) {
            units[count++] = static_cast<char16_t>(code);
        } else {
            units[count++] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units[count++] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    if (count > 0) {
        write(units, count);
    }
}
