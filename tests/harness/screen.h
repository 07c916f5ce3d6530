// What a terminal shows for a stream of output, as far as the rows go: a CR
// goes back to the row's start, an LF down a row (and, as a terminal does,
// no further back), a backspace one column back, and every other byte takes
// the next column of its row. Enough to tell whether two streams leave the
// same screen, however their line breaks were made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace play {

// The rows of the screen, each without the blanks after its last byte, and
// without the empty rows below the last that holds anything.
std::vector<std::string> screen_rows(std::string_view stream);

}  // namespace play
