// Turns each typed character into as many stand-in bytes as its code page
// 932 form has, in place. What a read leaves unfinished is held in the
// caller's TypedCarry; nothing here reads or keeps state of its own.
#include "console/typed.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "console/typed_forms.h"

namespace {

// What a character without a form, or a broken sequence, counts as.
constexpr char NO_FORM = '?';
// What stands in for a character's form of one byte and of two: the console
// compares no byte beyond ASCII with anything, so a character's form matters
// only by its length. Each is itself code page 932 (a half-width middle dot,
// and the geta mark U+3013 that stands for a character that cannot be
// shown), and no byte of them is ASCII.
constexpr unsigned STAND_IN_ONE = 0xA5;
constexpr unsigned STAND_IN_LEAD = 0x81;
constexpr unsigned STAND_IN_TRAIL = 0xAC;

unsigned byte_at(const char* buffer, std::size_t at)
{
    return static_cast<unsigned char>(buffer[at]);
}

// Whether the code point has a code page 932 form, by the typed table.
bool has_form(std::uint32_t code)
{
    const unsigned slot = code <= 0xFFFF ? TYPED_PAGES[code >> 8] : 0U;
    if (slot == 0) {
        return false;
    }
    const std::uint32_t bits = TYPED_CHARACTERS[(slot - 1) * 8 + ((code >> 5) & 7U)];
    return (bits >> (code & 31U) & 1U) != 0;
}

// Writes at `out` what the code point counts as: itself if ASCII, else as
// many stand-in bytes as its code page 932 form has, or one '?' where it has
// none; returns how many, 1 or 2.
std::size_t put_form(std::uint32_t code, char* out)
{
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (!has_form(code)) {
        out[0] = NO_FORM;
        return 1;
    }
    if (code >= TYPED_ONE_BYTE_FIRST && code <= TYPED_ONE_BYTE_LAST) {
        out[0] = static_cast<char>(STAND_IN_ONE);
        return 1;
    }
    out[0] = static_cast<char>(STAND_IN_LEAD);
    out[1] = static_cast<char>(STAND_IN_TRAIL);
    return 2;
}

void hold(TypedCarry& carry, const char* from, std::size_t count)
{
    // Through an array whose size the compiler knows here, so that the copy
    // is checked against it (fortified) wherever its bound is not proven.
    char held[sizeof carry.held] = {};
    std::memmove(held, from, count);
    std::memcpy(carry.held, held, sizeof held);
    carry.held_count = count;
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

// UTF-8, counted in code page 932 bytes. A broken sequence counts as one
// '?' for as much of it as could have begun a character (its maximal
// subpart, as the Unicode Standard counts replacements), and the byte that
// broke it starts afresh.
// A character cut off at the end is held.
std::size_t from_utf8(TypedCarry& carry, char* buffer, std::size_t size)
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
            hold(carry, buffer + at, taken);  // the rest comes with the next read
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

}  // namespace

std::size_t resume_typed(TypedCarry& carry, char* buffer)
{
    const std::size_t kept = std::exchange(carry.held_count, 0);
    std::memcpy(buffer, carry.held, kept);
    return kept;
}

std::size_t decode_typed(Encoding form, TypedCarry& carry, char* buffer, std::size_t size)
{
    // Code page 932 is already what the console counts.
    return form == Encoding::utf8 ? from_utf8(carry, buffer, size) : size;
}

std::size_t end_typed(char* buffer, std::size_t size)
{
    // All that can be held is the start of one character.
    if (size == 0) {
        return 0;
    }
    buffer[0] = NO_FORM;
    return 1;
}
