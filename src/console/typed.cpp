// Turns typed input into code page 932 bytes, in place: no character takes
// more bytes in code page 932 than in the form it came in, so the bytes kept
// back from the last read are put in front of the new ones, and the result is
// written over what has already been read.
#include "console/typed.h"

#include <cstdint>
#include <cstring>

#include "console/platform.h"
#include "console/typed_forms.h"

namespace {

// What a character without a form, or a broken sequence, counts as.
constexpr char NO_FORM = '?';

// The start of a character that the last read cut off: at most three bytes
// of UTF-8, or a UTF-16 high surrogate and one byte of the unit after it.
char held[3];
std::size_t held_count = 0;

unsigned byte_at(const char* buffer, std::size_t at)
{
    return static_cast<unsigned char>(buffer[at]);
}

// How many bits of the word are set. (std::popcount would call into the
// compiler's runtime library where the machine may lack an instruction for
// it, and link one more shared library into the game.)
unsigned bits_set(std::uint32_t word)
{
    word -= (word >> 1) & 0x55555555U;
    word = (word & 0x33333333U) + ((word >> 2) & 0x33333333U);
    return (((word + (word >> 4)) & 0x0F0F0F0FU) * 0x01010101U) >> 24;
}

// Writes the code page 932 form of the code point at `out`; returns its
// length, 1 or 2.
std::size_t put_form(std::uint32_t code, char* out)
{
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    const unsigned slot = code <= 0xFFFF ? TYPED_PAGES[code >> 8] : 0U;
    if (slot != 0) {
        const std::size_t word = (slot - 1) * 8 + ((code >> 5) & 7U);
        const std::uint32_t bits = TYPED_CHARACTERS[word];
        const std::uint32_t bit = std::uint32_t{1} << (code & 31U);
        if ((bits & bit) != 0) {
            const unsigned form = TYPED_FORMS[TYPED_BEFORE[word] + bits_set(bits & (bit - 1))];
            if (form < 0x100) {
                out[0] = static_cast<char>(form);
                return 1;
            }
            out[0] = static_cast<char>(form >> 8);
            out[1] = static_cast<char>(form & 0xFFU);
            return 2;
        }
    }
    out[0] = NO_FORM;
    return 1;
}

void hold(const char* from, std::size_t count)
{
    std::memmove(held, from, count);
    held_count = count;
}

// The length of the UTF-8 sequence that `lead` starts, and the range its
// second byte must be in (which excludes overlong forms, surrogates and code
// points past U+10FFFF); length 0 for a byte that starts none.
struct Lead {
    std::size_t length;
    unsigned low;
    unsigned high;
};

Lead utf8_lead(unsigned lead)
{
    if (lead < 0xC2) {
        return {0, 0, 0};
    }
    if (lead < 0xE0) {
        return {2, 0x80, 0xBF};
    }
    if (lead < 0xF0) {
        return {3, lead == 0xE0 ? 0xA0U : 0x80U, lead == 0xED ? 0x9FU : 0xBFU};
    }
    if (lead < 0xF5) {
        return {4, lead == 0xF0 ? 0x90U : 0x80U, lead == 0xF4 ? 0x8FU : 0xBFU};
    }
    return {0, 0, 0};
}

// UTF-8 into code page 932. A broken sequence counts as one '?' for as much
// of it as could have begun a character (its maximal subpart, as the Unicode
// Standard counts replacements), and the byte that broke it starts afresh.
std::size_t from_utf8(char* buffer, std::size_t size)
{
    std::size_t out = 0;
    std::size_t at = 0;
    while (at < size) {
        const unsigned lead = byte_at(buffer, at);
        if (lead < 0x80) {
            buffer[out++] = buffer[at++];
            continue;
        }
        const Lead sequence = utf8_lead(lead);
        std::uint32_t code = lead & (0x7FU >> sequence.length);
        std::size_t taken = 1;
        bool broken = sequence.length == 0;
        while (!broken && taken < sequence.length && at + taken < size) {
            const unsigned next = byte_at(buffer, at + taken);
            const unsigned low = taken == 1 ? sequence.low : 0x80U;
            const unsigned high = taken == 1 ? sequence.high : 0xBFU;
            broken = next < low || next > high;
            if (!broken) {
                code = code << 6 | (next & 0x3FU);
                ++taken;
            }
        }
        if (!broken && taken < sequence.length) {
            hold(buffer + at, taken);  // the rest comes with the next read
            break;
        }
        at += taken;
        if (broken) {
            buffer[out++] = NO_FORM;
        } else {
            out += put_form(code, buffer + out);
        }
    }
    return out;
}

// UTF-16 into code page 932. A surrogate pair is a character beyond any code
// page 932 form, and a surrogate without its other half a broken one: each
// counts as one '?'.
std::size_t from_utf16(char* buffer, std::size_t size)
{
    std::size_t out = 0;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const unsigned unit = byte_at(buffer, at) | byte_at(buffer, at + 1) << 8;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (at + 4 > size) {
                break;  // its low half may come with the next read
            }
            const unsigned after = byte_at(buffer, at + 2) | byte_at(buffer, at + 3) << 8;
            at += after >= 0xDC00 && after <= 0xDFFF ? 4 : 2;
            buffer[out++] = NO_FORM;
            continue;
        }
        at += 2;
        out += put_form(unit, buffer + out);
    }
    hold(buffer + at, size - at);
    return out;
}

}  // namespace

std::size_t read_typed(InputForm form, char* buffer, std::size_t size, bool& ended)
{
    if (form == InputForm::code_page_932) {
        const std::size_t got = read_input(buffer, size);
        ended = got == 0;
        return got;
    }
    for (;;) {
        const std::size_t kept = held_count;
        std::memcpy(buffer, held, kept);
        held_count = 0;
        const std::size_t got = read_input(buffer + kept, size - kept);
        if (got == 0) {
            ended = true;
            if (kept == 0) {
                return 0;
            }
            buffer[0] = NO_FORM;  // input ended inside a character
            return 1;
        }
        const std::size_t count =
            form == InputForm::utf8 ? from_utf8(buffer, kept + got) : from_utf16(buffer, kept + got);
        if (count > 0) {
            return count;
        }
        // Only the start of a character came: wait for its rest.
    }
}
