// Breaking a line into rows: each row ends at the last phrase start where
// the row still fits, if the row is full enough there; else at the last
// place where a row may start and the row still fits, or, where no such
// place fits (a word wider than the screen), at the width itself. A space
// where a row breaks is dropped. Where that would leave a line's last row
// only a few columns wide, the row before it breaks earlier, at a phrase
// start if one keeps it full enough.
//
// The places of a text count their columns from the start of their line, so
// a line that fits is copied whole, and a row's end is found by walking its
// places up to the width, then back to the nearest place where a row may
// start; only a line wider than the screen is read at all.
#include "console/layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/layout_rules.h"

namespace {

// One line of a text as it is laid out: its places, from its start to its
// end, and where it starts in the form.
struct Line {
    const Place* places;
    std::size_t end;  // the index of the place where it ends
    std::size_t first_unit;
};

// The screen, as the layout reads it: the encoding of the form laid out,
// which also says how the screen counts columns, and its width.
struct Reading {
    Encoding encoding;
    std::size_t width;
};

std::size_t columns_at(const Line& line, const Reading& reading, std::size_t place)
{
    const Place& at = line.places[place];
    return counts_bytes(reading.encoding) ? at.bytes : at.cells;
}

// How far a place is into the form, in its code units.
std::size_t unit_at(const Line& line, const Reading& reading, std::size_t place)
{
    const Place& at = line.places[place];
    return line.first_unit + (reading.encoding == Encoding::shift_jis ? at.bytes : at.utf8);
}

bool marked(const Line& line, std::size_t place, std::uint8_t mark)
{
    return (line.places[place].marks & mark) != 0;
}

std::size_t past_spaces(const Line& line, std::size_t place)
{
    while (place < line.end && marked(line, place, MARK_SPACE)) {
        ++place;
    }
    return place;
}

// A row: the places where it starts and ends, and where the next one starts.
struct Row {
    std::size_t start;
    std::size_t end;
    std::size_t next;
};

// Is a row from `start` to `end` full enough to end there, if a row of the
// line follows it?
bool full_enough(const Line& line, const Reading& reading, std::size_t start, std::size_t end)
{
    const std::size_t columns = columns_at(line, reading, end) - columns_at(line, reading, start);
    return columns * 100 >= reading.width * LEAST_FULL_PERCENT;
}

// The last place after `start`, up to `fits`, that bears `mark`; `start`
// where none does.
std::size_t last_marked(const Line& line, std::size_t start, std::size_t fits, std::uint8_t mark)
{
    std::size_t end = fits;
    while (end > start && !marked(line, end, mark)) {
        --end;
    }
    return end;
}

// The row from `start` that fits, ended at the last phrase start that fits
// where that keeps it full enough, else at the last place where a row may
// start, else (a word wider than the screen) at the width. A row holds at
// least one character, so a screen narrower than a character still moves
// on.
Row next_row(const Line& line, const Reading& reading, std::size_t start)
{
    const std::size_t limit = columns_at(line, reading, start) + reading.width;
    if (columns_at(line, reading, line.end) <= limit) {
        return {start, line.end, line.end};
    }
    // The last place up to which the row fits; it holds its first character
    // whatever that takes.
    std::size_t fits = start + 1;
    while (fits < line.end && columns_at(line, reading, fits + 1) <= limit) {
        ++fits;
    }
    std::size_t end = last_marked(line, start, fits, MARK_PHRASE_START);
    if (end == start || !full_enough(line, reading, start, end)) {
        end = last_marked(line, start, fits, MARK_ROW_MAY_START);
    }
    if (end == start) {
        end = fits;  // a word wider than the screen
    }
    return {start, end, past_spaces(line, end)};
}

// Where the last row is short, ends the row before it at the latest earlier
// phrase start that keeps that row full enough and makes the last row long
// enough, else at the latest such place where a row may start; where there
// is none, leaves both rows as they are.
void lengthen_last(const Line& line, const Reading& reading, Row& before, Row& last)
{
    const std::size_t line_end = columns_at(line, reading, line.end);
    if (line_end - columns_at(line, reading, last.start) >= SHORTEST_LAST_ROW) {
        return;
    }
    for (const std::uint8_t mark : {MARK_PHRASE_START, MARK_ROW_MAY_START}) {
        for (std::size_t end = before.end - 1; end > before.start; --end) {
            if (!full_enough(line, reading, before.start, end)) {
                break;  // and earlier breaks would leave the row emptier still
            }
            if (!marked(line, end, mark)) {
                continue;
            }
            const std::size_t next = past_spaces(line, end);
            const std::size_t rest = line_end - columns_at(line, reading, next);
            if (rest >= SHORTEST_LAST_ROW && rest <= reading.width) {
                before = {before.start, end, next};
                last = {next, line.end, line.end};
                return;
            }
        }
    }
}

// A rule wider than the screen, cut to its width: as many of its characters
// as fit, and at least one.
Row rule_row(const Line& line, const Reading& reading)
{
    std::size_t end = 1;
    while (end < line.end && columns_at(line, reading, end + 1) <= reading.width) {
        ++end;
    }
    return {0, end, end};
}

// The form being laid out, where its next unit goes, and whether line
// breaks are written as CR LF.
struct Writer {
    const char* form;
    char* out;
    bool crlf;
};

void put_line_end(Writer& writer)
{
    if (writer.crlf) {
        *writer.out++ = '\r';
    }
    *writer.out++ = '\n';
}

void put_units(Writer& writer, std::size_t from, std::size_t to)
{
    writer.out = std::copy(writer.form + from, writer.form + to, writer.out);
}

void put_row(Writer& writer, const Line& line, const Reading& reading, const Row& row)
{
    put_units(writer, unit_at(line, reading, row.start), unit_at(line, reading, row.end));
}

// Writes one line that is wider than the screen, in rows. Each row is
// written once the next is known, so that the last two can still be evened
// out.
void put_rows(Writer& writer, const Line& line, const Reading& reading)
{
    Row held{0, 0, 0};
    bool holding = false;
    for (std::size_t start = 0;;) {
        Row row = next_row(line, reading, start);
        if (row.end == line.end) {
            if (holding) {
                if (row.start == row.end) {
                    put_row(writer, line, reading, held);  // only spaces were left
                    return;
                }
                lengthen_last(line, reading, held, row);
                put_row(writer, line, reading, held);
                put_line_end(writer);
            }
            put_row(writer, line, reading, row);
            return;
        }
        if (holding) {
            put_row(writer, line, reading, held);
            put_line_end(writer);
        }
        held = row;
        holding = true;
        start = row.next;
    }
}

std::size_t lay_out_form(const Text& text, std::string_view form, Encoding encoding, const Screen& screen,
                         std::string_view before, char* out)
{
    Writer writer{form.data(), out, screen.crlf};
    for (const char owed : before) {
        *writer.out++ = owed;
    }
    if (!needs_layout(text, encoding, screen)) {
        // Every line fits: the text as it is, its line breaks as the screen
        // needs them.
        for (const char unit : form) {
            if (unit == '\n') {
                put_line_end(writer);
            } else {
                *writer.out++ = unit;
            }
        }
        return static_cast<std::size_t>(writer.out - out);
    }
    const Reading reading{encoding, screen.width};
    Line line{text.places.data(), 0, 0};
    for (const std::uint16_t end : text.line_ends) {
        line.end = end - static_cast<std::size_t>(line.places - text.places.data());
        if (columns_at(line, reading, line.end) <= screen.width) {
            put_row(writer, line, reading, {0, line.end, line.end});
        } else if (marked(line, 0, MARK_RULE)) {
            put_row(writer, line, reading, rule_row(line, reading));
        } else {
            put_rows(writer, line, reading);
        }
        if (end + 1U == text.places.size()) {
            break;
        }
        put_line_end(writer);
        // The next line starts after this one's line break.
        line.first_unit = unit_at(line, reading, line.end) + 1;
        line.places += line.end + 1;
    }
    return static_cast<std::size_t>(writer.out - out);
}

// Shortening the runs of empty lines, for a screen shorter than a text: a
// run is the line breaks that follow one another with nothing between (a CR
// right before an LF is part of its line break). n of them make n - 1 empty
// lines, or n at the start, which is a fresh row.

// The line breaks one after another from `at`: how many, and in `end`,
// where what follows them starts.
std::size_t breaks_from(const char* units, std::size_t count, std::size_t at, std::size_t& end)
{
    std::size_t breaks = 0;
    for (; at < count; ++at) {
        if (units[at] == '\n') {
            ++breaks;
        } else if (units[at] != '\r' || at + 1 == count || units[at + 1] != '\n') {
            break;
        }
    }
    end = at;
    return breaks;
}

// What a run of `breaks` line breaks at `at` can lose: its empty lines but one.
std::size_t can_lose(std::size_t at, std::size_t breaks)
{
    const std::size_t empty = at == 0 ? breaks : breaks - 1;
    return empty > 1 ? empty - 1 : 0;
}

}  // namespace

std::size_t shorten_empty_lines(char* units, std::size_t count, std::size_t surplus)
{
    std::size_t all_can_lose = 0;
    for (std::size_t at = 0, end = 0; at < count; at = std::max(end, at + 1)) {
        const std::size_t breaks = breaks_from(units, count, at, end);
        if (breaks > 0) {
            all_can_lose += can_lose(at, breaks);
        }
    }
    const std::size_t taken_out = std::min(surplus, all_can_lose);
    if (taken_out == 0) {
        return count;
    }
    // The runs up to each lose, all told, their share of what is taken out:
    // what they can lose, in proportion.
    std::size_t so_far_can_lose = 0;
    std::size_t lost = 0;
    std::size_t kept = 0;
    for (std::size_t at = 0, end = 0; at < count;) {
        const std::size_t breaks = breaks_from(units, count, at, end);
        if (breaks == 0) {
            units[kept++] = units[at++];
            continue;
        }
        so_far_can_lose += can_lose(at, breaks);
        const std::size_t share = so_far_can_lose * taken_out / all_can_lose;
        // The run's first line breaks go, a CR with its LF.
        for (std::size_t drop = share - lost; at < end; ++at) {
            if (drop == 0) {
                units[kept++] = units[at];
            } else if (units[at] == '\n') {
                --drop;
            }
        }
        lost = share;
    }
    return kept;
}

std::size_t line_breaks(std::string_view units)
{
    // Found by the C library's search, which takes many units a step.
    std::size_t breaks = 0;
    const char* const end = units.data() + units.size();
    for (const char* at = units.data();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
        ++breaks;
    }
    return breaks;
}

std::size_t lay_out(const Text& text, Encoding encoding, const Screen& screen, std::string_view before, char* out)
{
    if (encoding == Encoding::shift_jis) {
        return lay_out_form(text, text.shift_jis, Encoding::shift_jis, screen, before, out);
    }
    return lay_out_form(text, text.utf8, Encoding::utf8, screen, before, out);
}
