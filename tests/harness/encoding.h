// Conversions the tests compare through, by glibc (not by the game's build).
#pragma once

#include <string>
#include <string_view>

namespace play {

// The Shift_JIS form of a UTF-8 text, and back.
std::string sjis(std::string_view utf8);
std::string utf8(std::string_view shift_jis);

// Line ends as a terminal shows them: each LF becomes CR LF.
std::string crlf(std::string_view text);

}  // namespace play
