// Writes the golden layouts (layouts.h) into the folder it is given: every
// text of the game as it lays them out now, in each form, at each width
// kept, or at the widths named after the folder (to look at, not kept).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "layouts.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: write_layouts FOLDER [WIDTH...]\n");
        return 2;
    }
    std::vector<std::size_t> widths(std::begin(layouts::WIDTHS), std::end(layouts::WIDTHS));
    if (argc > 2) {
        widths.clear();
        for (int arg = 2; arg < argc; ++arg) {
            widths.push_back(std::strtoul(argv[arg], nullptr, 10));
        }
    }
    for (const std::size_t width : widths) {
        for (const layouts::Form& form : layouts::FORMS) {
            const std::string path = std::string(argv[1]) + "/" + layouts::file_name(width, form);
            std::ofstream file(path, std::ios::binary);
            file << layouts::written(width, form);
            if (!file.flush()) {
                std::fprintf(stderr, "write_layouts: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
