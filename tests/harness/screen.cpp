/*
 * Replays the stream onto a grid that grows with the cursor, then trims it for comparison.
 */
#include "harness/screen.h"

namespace play {

std::vector<std::string> screen_rows(std::string_view stream)
{
    std::vector<std::string> rows(1);
    std::size_t row = 0;
    std::size_t column = 0;
    for (const char byte : stream) {
        switch (byte) {
        case '\r':
            column = 0;
            break;
        case '\n':
            if (++row == rows.size()) {
                rows.emplace_back();
            }
            break;
        case '\b':
            column -= column > 0 ? 1 : 0;
            break;
        default:
            // A LF keeps the column, so "ab\nc" puts c at column 2, after two blanks.
            if (rows[row].size() <= column) {
                rows[row].resize(column + 1, ' ');
            }
            rows[row][column++] = byte;
        }
    }
    for (std::string& line : rows) {
        // In a blank row the search gives npos, which plus 1 wraps to 0 and clears it.
        line.erase(line.find_last_not_of(' ') + 1);
    }
    while (!rows.empty() && rows.back().empty()) {
        rows.pop_back();
    }
    return rows;
}

}  // namespace play
