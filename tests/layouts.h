// The golden layouts: every text of the game as it is laid out on a screen
// of each width kept here, as a UTF-8 terminal and a code page 932 one count
// columns, a transcript for each (tests/transcripts/layouts/). They are kept
// in UTF-8, the code page 932 ones too, to be read and reviewed as a diff;
// each text is its name in brackets, then each of its rows after a "|". The
// transcripts target writes them from the game's own layout; the layout
// test reads them.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "console/text.h"

namespace layouts {

// The widths kept: the size most terminals open at, narrower windows, and a
// phone's.
inline constexpr std::size_t WIDTHS[] = {80, 60, 40, 30, 20, 13};

// A form of the texts, as a screen shows it, and its transcripts' name.
struct Form {
    Encoding encoding;
    std::string_view name;
};
inline constexpr Form FORMS[] = {{Encoding::utf8, "utf8"}, {Encoding::shift_jis, "cp932"}};

// The name of the transcript of one width and form, as "layouts/40-utf8".
std::string name(std::size_t width, const Form& form);

// What that transcript pins, in a sentence.
std::string pins(std::size_t width, const Form& form);

// Every text as the game lays it out now at that width, in that form, as
// the transcript holds them.
std::string written(std::size_t width, const Form& form);

// Each text of a transcript, by name, as laid out (UTF-8, whatever the form).
std::map<std::string, std::string, std::less<>> read(std::string_view transcript);

}  // namespace layouts
