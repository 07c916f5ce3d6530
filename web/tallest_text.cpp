// Prints the rows that the game's tallest text takes at each width, from 1
// column to the width at which every text fits as it is, as one line of
// numbers with commas between: for the page, which chooses its terminal's
// text size so that the terminal has those rows (web/start.js). Each text is
// laid out as the game lays it out, with its runs of empty lines shortened
// to one each, as the console shortens them on a screen too short for them,
// and the row that the cursor waits on. Run with node, at build time.
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "all_texts.h"
#include "console/layout.h"
#include "console/layout_rules.h"

namespace {

char laid_out[MOST_LAID_OUT];

std::size_t rows_of(const Text& text, std::size_t columns)
{
    const Screen screen{columns, false, 0};
    std::size_t units = lay_out(text, Encoding::utf8, screen, {}, laid_out);
    units = shorten_empty_lines(laid_out, units, line_breaks({laid_out, units}));
    return line_breaks({laid_out, units}) + 1;
}

}  // namespace

int main()
{
    std::size_t widest = 1;
    for (const CatalogEntry& entry : ALL_TEXTS) {
        widest = entry.text.widest_cells > widest ? entry.text.widest_cells : widest;
    }
    for (std::size_t columns = 1; columns <= widest; ++columns) {
        std::size_t tallest = 0;
        for (const CatalogEntry& entry : ALL_TEXTS) {
            const std::size_t rows = rows_of(entry.text, columns);
            tallest = rows > tallest ? rows : tallest;
        }
        std::printf(columns == widest ? "%zu\n" : "%zu,", tallest);
    }
    return 0;
}
