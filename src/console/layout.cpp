// Breaking a line into rows: each row ends at the last place where a row may
// start and the row still fits, or, where no such place fits (a word wider
// than the screen), at the width itself. A space where a row breaks is
// dropped. Where that would leave a line's last row only a few columns wide,
// the row before it breaks earlier, if it stays full enough.
#include "console/layout.h"

#include <cstdint>

#include "console/layout_rules.h"

namespace {

// The code units a form gives each character.
enum class Units { shift_jis, utf8, utf16 };

std::size_t units_of(std::uint8_t character, Units units)
{
    switch (units) {
    case Units::shift_jis:
        return (character & CLASS_SHIFT_JIS_PAIR) != 0 ? 2 : 1;
    case Units::utf8:
        return (character & CLASS_UTF8_EXTRA) + 1U;
    case Units::utf16:
        break;
    }
    return 1;  // every character the texts may hold is in the BMP
}

std::size_t columns_of(std::uint8_t character, Columns columns)
{
    const std::uint8_t two = columns == Columns::cells ? CLASS_WIDE : CLASS_SHIFT_JIS_PAIR;
    return (character & two) != 0 ? 2 : 1;
}

// A place in a text: a character, and the code unit of the form it starts at.
struct Place {
    std::size_t character;
    std::size_t unit;
};

// One line of a text, as it is walked.
struct Line {
    std::span<const std::uint8_t> classes;
    Units units;
    const Screen& screen;
    // The character that ends it: its line break, or the text's end.
    std::size_t end;
};

Place step(const Line& line, Place at)
{
    return {at.character + 1, at.unit + units_of(line.classes[at.character], line.units)};
}

Place past_spaces(const Line& line, Place at)
{
    while (at.character < line.end && (line.classes[at.character] & CLASS_SPACE) != 0) {
        at = step(line, at);
    }
    return at;
}

std::size_t columns_between(const Line& line, Place from, Place to)
{
    std::size_t columns = 0;
    for (std::size_t character = from.character; character < to.character; ++character) {
        columns += columns_of(line.classes[character], line.screen.columns);
    }
    return columns;
}

// A row: where it starts, where it ends, and where the next one starts.
struct Row {
    Place start;
    Place end;
    Place next;
};

// The fullest row from `start` that fits, ended at the last place where a
// row may start; where none fits, at the width. A row holds at least one
// character, so a screen narrower than a character still moves on.
Row next_row(const Line& line, Place start)
{
    Place at = start;
    Place last_break = start;
    std::size_t used = 0;
    while (at.character < line.end) {
        const std::uint8_t character = line.classes[at.character];
        const bool later = at.character > start.character;
        if (later && (character & CLASS_ROW_MAY_START) != 0) {
            last_break = at;
        }
        const std::size_t columns = columns_of(character, line.screen.columns);
        if (later && used + columns > line.screen.width) {
            // A space that does not fit is dropped with the run it is in, whose
            // start is the last break.
            const Place end = last_break.character > start.character ? last_break : at;
            return {start, end, past_spaces(line, end)};
        }
        used += columns;
        at = step(line, at);
    }
    return {start, at, at};
}

// Where the last row is short, ends the row before it at an earlier break
// that keeps that row full enough and makes the last row long enough, the
// latest such break; where there is none, leaves both rows as they are.
void lengthen_last(const Line& line, Row& before, Row& last)
{
    if (columns_between(line, last.start, last.end) >= SHORTEST_LAST_ROW) {
        return;
    }
    const std::size_t width = line.screen.width;
    const Place line_end = last.end;
    const Row greedy = before;
    for (Place at = step(line, greedy.start); at.character < greedy.end.character; at = step(line, at)) {
        if ((line.classes[at.character] & CLASS_ROW_MAY_START) == 0 ||
            columns_between(line, greedy.start, at) * 3 < width * LEAST_FULL_THIRDS) {
            continue;
        }
        const Place next = past_spaces(line, at);
        const std::size_t rest = columns_between(line, next, line_end);
        if (rest >= SHORTEST_LAST_ROW && rest <= width) {
            before = {greedy.start, at, next};
            last = {next, line_end, line_end};
        }
    }
}

template <typename Unit>
struct Output {
    const Unit* form;
    Unit* out;
};

template <typename Unit>
void put_line_end(Output<Unit>& output, const Screen& screen)
{
    if (screen.crlf) {
        *output.out++ = Unit{'\r'};
    }
    *output.out++ = Unit{'\n'};
}

template <typename Unit>
void put_row(Output<Unit>& output, const Row& row)
{
    for (std::size_t unit = row.start.unit; unit < row.end.unit; ++unit) {
        *output.out++ = output.form[unit];
    }
}

template <typename Unit>
std::size_t lay_out_form(const Text& text, std::basic_string_view<Unit> form, Units units, const Screen& screen,
                         std::string_view before, Unit* out)
{
    Output<Unit> output{form.data(), out};
    for (const char owed : before) {
        *output.out++ = static_cast<Unit>(owed);
    }
    if (!needs_layout(text, screen)) {
        // Every line fits: the text as it is, its line breaks as the screen
        // needs them.
        for (const Unit unit : form) {
            if (unit == Unit{'\n'}) {
                put_line_end(output, screen);
            } else {
                *output.out++ = unit;
            }
        }
        return static_cast<std::size_t>(output.out - out);
    }
    const std::span<const std::uint8_t> classes = text.classes;
    Place at{0, 0};
    while (at.character < classes.size()) {
        std::size_t end = at.character;
        while (end < classes.size() && (classes[end] & CLASS_LINE_END) == 0) {
            ++end;
        }
        const Line line{classes, units, screen, end};
        // Each row is written once the next is known, so that the last two
        // can still be evened out.
        Row held{};
        bool holding = false;
        for (Place start = at;;) {
            Row row = next_row(line, start);
            if (row.next.character == end) {
                if (holding) {
                    lengthen_last(line, held, row);
                    put_row(output, held);
                    put_line_end(output, screen);
                }
                put_row(output, row);
                at = row.next;
                break;
            }
            if (holding) {
                put_row(output, held);
                put_line_end(output, screen);
            }
            held = row;
            holding = true;
            start = row.next;
        }
        if (at.character < classes.size()) {
            put_line_end(output, screen);
            at = step(line, at);
        }
    }
    return static_cast<std::size_t>(output.out - out);
}

}  // namespace

bool needs_layout(const Text& text, const Screen& screen)
{
    const std::size_t widest = screen.columns == Columns::cells ? text.widest_cells : text.widest_bytes;
    return screen.width != 0 && widest > screen.width;
}

std::size_t lay_out(const Text& text, Form form, const Screen& screen, std::string_view before, char* out)
{
    if (form == Form::shift_jis) {
        return lay_out_form(text, text.shift_jis, Units::shift_jis, screen, before, out);
    }
    return lay_out_form(text, text.utf8, Units::utf8, screen, before, out);
}

#if defined(_WIN32)
std::size_t lay_out_utf16(const Text& text, const Screen& screen, std::string_view before, wchar_t* out)
{
    return lay_out_form(text, text.utf16, Units::utf16, screen, before, out);
}
#endif
