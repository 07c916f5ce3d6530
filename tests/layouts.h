// The golden layouts: every text of the game as it is laid out on a screen
// of each width kept here, as a UTF-8 terminal and a code page 932 one count
// columns, one file for each under tests/transcripts/layouts/. The code page
// 932 files are kept in UTF-8, to be read and reviewed as a diff; each row of
// a text follows a "|". The transcripts target writes them from the game's
// own layout (write_layouts); the layout test reads them.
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

// A form of the texts, as a screen shows it, and its files' name.
struct Form {
    Encoding encoding;
    std::string_view name;
};
inline constexpr Form FORMS[] = {{Encoding::utf8, "utf8"}, {Encoding::shift_jis, "cp932"}};

// The file of one width and form, as "40-utf8.txt".
std::string file_name(std::size_t width, const Form& form);

// The file of one width and form, as the game lays its texts out now.
std::string written(std::size_t width, const Form& form);

// Each text of a file, by name, as it was laid out in its form.
std::map<std::string, std::string, std::less<>> read(std::string_view file, const Form& form);

}  // namespace layouts
