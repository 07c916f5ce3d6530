// Breaking a line into rows: the rows of a line are chosen together, as the
// way to set the whole line that costs least (console/line_breaks.txt tells
// the rule). The ways are walked from the line's start: for each place where
// a row can start, the cheapest way to set the line up to there, and from
// it each row that fits, ending where a row may start, at a word's start or
// inside a word wider than a row; where none fits, the row is cut where it
// fills the width. A way's cost weighs its parts in order, so one comparison
// takes the fewest cuts the character rules forbid, then no short last row,
// then the fewest rows, then rows that end after punctuation, then the
// least slack and the cheapest breaks.
//
// The places of a text count their columns from the start of their line, so
// a line that fits is copied whole; only a line wider than the screen is
// read at all, and the work is sized by the most places a line has, known
// when the texts are built.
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

// What ends a row at a place (BREAK_NONE where a row may not start there).
std::uint8_t break_at(const Line& line, std::size_t place)
{
    return static_cast<std::uint8_t>(line.places[place].marks & MARK_BREAK);
}

std::size_t past_spaces(const Line& line, std::size_t place)
{
    while (place < line.end && marked(line, place, MARK_SPACE)) {
        ++place;
    }
    return place;
}

// A row: the places where it starts and ends.
struct Row {
    std::size_t start;
    std::size_t end;
};

// The cost of a way to set a line, its parts packed from the weightiest
// down, each in bits of its own that no line can fill.
using Cost = std::uint64_t;
constexpr Cost FORBIDDEN_CUT = Cost{1} << 56;
constexpr Cost SHORT_LAST_ROW = Cost{1} << 48;
constexpr Cost ONE_ROW = Cost{1} << 40;
constexpr Cost NOT_AFTER_PUNCTUATION = Cost{1} << 32;
constexpr Cost NO_WAY = ~Cost{0};

// What rows cost on one screen: each break's weight, scaled to the square
// of the columns a row leaves empty as line_breaks.txt tells, and the fewest
// columns that a row which ends after punctuation fills.
struct Prices {
    Cost weights[std::size(BREAK_WEIGHTS)];
    std::size_t after_punctuation;
};

// The fewest columns that fill `percent` of the width.
std::size_t columns_for(std::size_t width, std::size_t percent)
{
    return (width * percent + 99) / 100;
}

Prices prices_for(std::size_t width)
{
    Prices prices{};
    for (std::size_t breaks = 0; breaks < std::size(BREAK_WEIGHTS); ++breaks) {
        prices.weights[breaks] = static_cast<Cost>(BREAK_WEIGHTS[breaks]) * width * width / 10000;
    }
    prices.after_punctuation = columns_for(width, LEAST_FULL_AFTER_PUNCTUATION_PERCENT);
    return prices;
}

// A place where a row may end, as the walk reads it: the place, the
// columns before it, what ends a row there, and where the next row starts
// (past the spaces that a break drops).
struct End {
    std::uint8_t place;
    std::uint8_t columns;
    std::uint8_t breaks;
    std::uint8_t next;
};

End end_at(const Line& line, const Reading& reading, std::size_t place)
{
    return {static_cast<std::uint8_t>(place), static_cast<std::uint8_t>(columns_at(line, reading, place)),
            break_at(line, place), static_cast<std::uint8_t>(past_spaces(line, place))};
}

// What a row of `columns` that ends at `end` adds to the cost of its line.
Cost row_cost(const Line& line, const Reading& reading, const Prices& prices, std::size_t columns, const End& end)
{
    const std::size_t empty = reading.width > columns ? reading.width - columns : 0;
    Cost cost = ONE_ROW + empty * empty;
    if (end.next == line.end) {
        return columns < SHORTEST_LAST_ROW ? cost + SHORT_LAST_ROW : cost;
    }
    if (end.breaks == BREAK_NONE) {
        cost += FORBIDDEN_CUT;
    }
    const bool after_punctuation = end.breaks >= BREAK_COMMA;
    if (!after_punctuation || columns < prices.after_punctuation) {
        cost += NOT_AFTER_PUNCTUATION;
    }
    return cost + prices.weights[end.breaks];
}

// Adds to `ends` the places inside the piece of the line from `first` to
// `last` that is wider than the screen where a row may end: those where
// `starts` is, and inside each piece between them that is wider still, any
// place where a row may start (`starts` BREAK_NONE).
std::size_t ends_inside(const Line& line, const Reading& reading, std::size_t first, std::size_t last,
                        std::uint8_t starts, End* ends, std::size_t count)
{
    std::size_t from = first;
    for (std::size_t place = first + 1; place <= last; ++place) {
        if (place < last && break_at(line, place) <= starts) {
            continue;
        }
        if (starts != BREAK_NONE &&
            columns_at(line, reading, place) - columns_at(line, reading, from) > reading.width) {
            count = ends_inside(line, reading, from, place, BREAK_NONE, ends, count);
        }
        if (place < last) {
            ends[count++] = end_at(line, reading, place);
        }
        from = place;
    }
    return count;
}

// The places where a row of the line may end, in order, into `ends`: where
// a word starts; inside a word that is wider than the screen, where a word
// of the phrase model starts (the phrases of a text that breaks only at its
// spaces), and inside one of those that is wider still, wherever a row may
// start; and the line's end. Returns how many.
std::size_t row_ends(const Line& line, const Reading& reading, End* ends)
{
    std::size_t count = 0;
    std::size_t word = 0;  // where the word that holds the place starts
    for (std::size_t place = 1; place <= line.end; ++place) {
        if (place < line.end && !marked(line, place, MARK_WORD_START)) {
            continue;
        }
        const std::size_t first = past_spaces(line, word);
        if (columns_at(line, reading, place) - columns_at(line, reading, first) > reading.width) {
            count = ends_inside(line, reading, first, place, BREAK_OTHER, ends, count);
        }
        ends[count++] = end_at(line, reading, place);
        word = place;
    }
    return count;
}

// Chooses the rows of a line wider than the screen into `rows`, first to
// last, and returns how many.
std::size_t choose_rows(const Line& line, const Reading& reading, Row* rows)
{
    // (With the rows cut where none of them fits, still at most one a place.)
    End ends[MOST_LINE_PLACES];
    std::size_t end_count = row_ends(line, reading, ends);
    const Prices prices = prices_for(reading.width);
    // For each place where a row can start, the least cost of setting the
    // line up to it, and where the row that ends there starts and ends.
    Cost cost[MOST_LINE_PLACES];
    Row before[MOST_LINE_PLACES];
    std::fill(cost, cost + line.end + 1, NO_WAY);
    cost[0] = 0;
    // (The line's end is always reached, by a row at least from its start.)
    before[line.end] = {0, line.end};
    // The rows start at the line's start and where each end's next row
    // does, in order; the first end after a start is the one after its own.
    for (std::size_t first = 0; first < end_count; ++first) {
        const std::size_t start = first == 0 ? 0 : ends[first - 1].next;
        if (cost[start] == NO_WAY) {
            continue;
        }
        const std::size_t from = columns_at(line, reading, start);
        const std::size_t limit = from + reading.width;
        const bool none_fits = ends[first].columns > limit;
        if (none_fits) {
            // Nothing fits from here (a screen narrower than a character, or
            // a row that starts where one was cut): the row ends at the last
            // place that fits where a row may start, else where it fills the
            // width, and holds a character at least; it is an end of its own.
            std::size_t fits = start + 1;
            while (fits < line.end && columns_at(line, reading, fits + 1) <= limit) {
                ++fits;
            }
            std::size_t cut = fits;
            while (cut > start + 1 && break_at(line, cut) == BREAK_NONE) {
                --cut;
            }
            cut = break_at(line, cut) == BREAK_NONE ? fits : cut;
            if (cut != ends[first].place) {
                std::copy_backward(ends + first, ends + end_count, ends + end_count + 1);
                ends[first] = end_at(line, reading, cut);
                ++end_count;
            }
        }
        // Where the rest of the line fits, the row takes all of it: a break
        // before the line's end would only add a row, and leave the last
        // one shorter still.
        const std::size_t nearest = columns_at(line, reading, line.end) <= limit ? end_count - 1 : first;
        for (std::size_t e = nearest; e < end_count && (ends[e].columns <= limit || (none_fits && e == first)); ++e) {
            const End& end = ends[e];
            // (No row costs less than one row, whatever else it costs.)
            if (cost[start] + ONE_ROW >= cost[end.next]) {
                continue;
            }
            const Cost way = cost[start] + row_cost(line, reading, prices, end.columns - from, end);
            if (way < cost[end.next]) {
                cost[end.next] = way;
                before[end.next] = {start, end.place};
            }
        }
    }
    std::size_t count = 0;
    for (std::size_t at = line.end; at != 0; at = before[at].start) {
        rows[count++] = before[at];
    }
    std::reverse(rows, rows + count);
    return count;
}

// A rule wider than the screen, cut to its width: as many of its characters
// as fit, and at least one.
Row rule_row(const Line& line, const Reading& reading)
{
    std::size_t end = 1;
    while (end < line.end && columns_at(line, reading, end + 1) <= reading.width) {
        ++end;
    }
    return {0, end};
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

// Writes one line that is wider than the screen, in the rows chosen for it.
void put_rows(Writer& writer, const Line& line, const Reading& reading)
{
    Row rows[MOST_LINE_PLACES];
    const std::size_t count = choose_rows(line, reading, rows);
    for (std::size_t row = 0; row < count; ++row) {
        if (row > 0) {
            put_line_end(writer);
        }
        put_row(writer, line, reading, rows[row]);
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
        if (!screen.crlf) {
            writer.out = std::copy(form.begin(), form.end(), writer.out);
            return static_cast<std::size_t>(writer.out - out);
        }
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
            put_row(writer, line, reading, {0, line.end});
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
