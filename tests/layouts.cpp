#include "layouts.h"

#include <stdexcept>

#include "all_texts.h"
#include "console/layout.h"
#include "console/layout_rules.h"
#include "harness/encoding.h"

namespace layouts {

std::string file_name(std::size_t width, const Form& form)
{
    return std::to_string(width) + "-" + std::string(form.name) + ".txt";
}

std::string written(std::size_t width, const Form& form)
{
    std::string file = "# Every text of the game on a screen " + std::to_string(width) + " columns wide, in " +
                       (form.encoding == Encoding::utf8 ? "UTF-8" : "code page 932 (kept here in UTF-8)") +
                       ": each row after a \"|\".\n";
    static char out[MOST_LAID_OUT];
    for (const CatalogEntry& entry : ALL_TEXTS) {
        std::string laid_out(out, lay_out(entry.text, form.encoding, {width, false}, "", out));
        if (form.encoding == Encoding::shift_jis) {
            laid_out = play::utf8(laid_out);
        }
        file += "\n[" + std::string(entry.name) + "]\n|";
        for (const char unit : laid_out) {
            file += unit;
            if (unit == '\n') {
                file += '|';
            }
        }
        file += '\n';
    }
    return file;
}

std::map<std::string, std::string, std::less<>> read(std::string_view file, const Form& form)
{
    std::map<std::string, std::string, std::less<>> texts;
    std::string* text = nullptr;
    bool first_row = true;
    for (std::size_t at = 0; at < file.size();) {
        std::size_t end = file.find('\n', at);
        if (end == std::string_view::npos) {
            end = file.size();
        }
        const std::string_view line = file.substr(at, end - at);
        at = end + 1;
        if (line.starts_with('[') && line.ends_with(']')) {
            text = &texts[std::string(line.substr(1, line.size() - 2))];
            first_row = true;
        } else if (line.starts_with('|') && text != nullptr) {
            *text += (first_row ? "" : "\n") + std::string(line.substr(1));
            first_row = false;
        } else if (!line.empty() && !line.starts_with('#')) {
            throw std::runtime_error("not a line of a layout: " + std::string(line));
        }
    }
    if (form.encoding == Encoding::shift_jis) {
        for (auto& [name, laid_out] : texts) {
            laid_out = play::sjis(laid_out);
        }
    }
    return texts;
}

}  // namespace layouts
