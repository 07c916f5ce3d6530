// Conversions the tests compare through, by glibc (not by the game's build).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace play {

// `text` converted by glibc's iconv from the encoding `from` to `to`, or
// nothing where some of it has no form in `to` (or is not `from` at all).
std::optional<std::string> converted(std::string_view text, const char* to, const char* from);

// The Shift_JIS (code page 932) form of a UTF-8 text, and back; a text that
// does not convert is a fault of the test, and throws.
std::string sjis(std::string_view utf8);
std::string utf8(std::string_view shift_jis);

// Line ends as a terminal shows them: each LF becomes CR LF.
std::string crlf(std::string_view text);

// Typed bytes as the console can tell them apart: each byte beyond ASCII,
// which it compares with nothing, is only one more byte, written '#'.
std::string counted(std::string_view typed);

}  // namespace play
