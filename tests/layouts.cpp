/*
 * Turns the laid-out texts of the game into one readable transcript per width and form, and parses
 * such a transcript back into a map from name to text. The writer and the parser share one format,
 * so a change to the brackets, bars or blank lines in one must be made in the other.
 */
#include "layouts.h"

#include <stdexcept>

#include "all_texts.h"
#include "console/layout.h"
#include "console/layout_rules.h"
#include "harness/encoding.h"

namespace layouts {

std::string name(std::size_t width, const Form& form)
{
    return "layouts/" + std::to_string(width) + "-" + std::string(form.name);
}

std::string pins(std::size_t width, const Form& form)
{
    return "Pins every text of the game as it is laid out on a screen " + std::to_string(width) +
           " columns wide that counts them as " +
           (form.encoding == Encoding::utf8 ? "a UTF-8 terminal does" : "a code page 932 one does (here in UTF-8)") +
           ": each text's name in brackets, then its rows, each after a \"|\".";
}

std::string written(std::size_t width, const Form& form)
{
    std::string transcript;
    static char out[MOST_LAID_OUT];
    for (const CatalogEntry& entry : ALL_TEXTS) {
        // Copied out at once, as the next text overwrites the static buffer.
        std::string laid_out(out, lay_out(entry.text, form.encoding, {width, false}, "", out));
        if (form.encoding == Encoding::shift_jis) {
            laid_out = play::utf8(laid_out);
        }
        // The bar keeps an empty row ("|") apart from the blank line between texts, and a row that
        // is itself in brackets apart from a name.
        transcript += (transcript.empty() ? "[" : "\n[") + std::string(entry.name) + "]\n|";
        for (const char unit : laid_out) {
            transcript += unit;
            if (unit == '\n') {
                transcript += '|';
            }
        }
        transcript += '\n';
    }
    transcript.pop_back();
    return transcript;
}

std::map<std::string, std::string, std::less<>> read(std::string_view transcript)
{
    std::map<std::string, std::string, std::less<>> texts;
    std::string* text = nullptr;
    bool first_row = true;
    // `at` ends one past the size, so a last line without a line break is read too.
    for (std::size_t at = 0; at <= transcript.size();) {
        std::size_t end = transcript.find('\n', at);
        if (end == std::string_view::npos) {
            end = transcript.size();
        }
        const std::string_view line = transcript.substr(at, end - at);
        at = end + 1;
        if (line.starts_with('[') && line.ends_with(']')) {
            text = &texts[std::string(line.substr(1, line.size() - 2))];
            // A flag, not a test for empty text: rows "|" and "|b" must give "\nb", with the break
            // kept.
            first_row = true;
        } else if (line.starts_with('|') && text != nullptr) {
            *text += (first_row ? "" : "\n") + std::string(line.substr(1));
            first_row = false;
        } else if (!line.empty()) {
            throw std::runtime_error("not a line of a layout: " + std::string(line));
        }
    }
    return texts;
}

}  // namespace layouts
