/*
 * Converts text between UTF-8 and CP932 through iconv, and rewrites line ends and non-ASCII bytes
 * one by one. Text that does not convert is nullopt from converted, but an exception from sjis and
 * utf8. Each call opens and closes its own converter.
 */
#include "harness/encoding.h"

#include <iconv.h>

#include <stdexcept>

namespace play {
namespace {

std::string must_convert(std::string_view text, const char* to, const char* from)
{
    std::optional<std::string> out = converted(text, to, from);
    if (!out) {
        throw std::runtime_error(std::string("text does not convert from ") + from + " to " + to);
    }
    return *out;
}

}  // namespace

std::optional<std::string> converted(std::string_view text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
    }
    // No encoding here takes more than four bytes for one byte of another.
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* o = out.data();
    size_t out_left = out.size();
    const size_t r = iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    // Invalid or cut-off input ends here; a positive result counts irreversible conversions and
    // passes.
    if (r == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    // For a one-byte result from one byte, 19 of the 20 bytes are left over and cut off.
    out.resize(out.size() - out_left);
    return out;
}

std::string sjis(std::string_view text)
{
    return must_convert(text, "CP932", "UTF-8");
}

std::string utf8(std::string_view shift_jis)
{
    return must_convert(shift_jis, "UTF-8", "CP932");
}

std::string crlf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::string counted(std::string_view typed)
{
    std::string out;
    for (const char c : typed) {
        // Where char is signed, bytes from 0x80 up are negative and would pass as ASCII without
        // the cast.
        out += static_cast<unsigned char>(c) < 0x80 ? c : '#';
    }
    return out;
}

}  // namespace play
