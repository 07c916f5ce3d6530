// The console's logic, the same on every platform: input is taken one byte
// at a time from what the platform has handed over, so a wait and a number
// entry see exactly the bytes that a terminal's line-buffered stream would
// give them, and leave the rest pending for the next one. Where the terminal
// types UTF-8, each character becomes as many stand-in bytes as its code
// page 932 form has (console/typed.h).
#include "console/console.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>

#include "console/layout.h"
#include "console/layout_rules.h"
#include "console/platform.h"
#include "console/typed.h"

namespace {

// Input handed over by the platform and not yet taken. A terminal hands over
// a line at a time; this holds any line a player can type in one go.
char pending[4096];
std::size_t next = 0;
std::size_t filled = 0;
// Once input has ended it stays ended, as a stream's end-of-file does.
bool ended = false;
// What the standard streams are, as open_platform says, and what counting
// typed input in code page 932 bytes carries from one read to the next.
Streams streams{};
TypedCarry typed{};
// The last line end typed since the last text was shown ('\n' or '\r'), or
// 0. A terminal's echo has put the cursor on a fresh row for it, unless its
// modes keep it from doing so.
char typed_line_end = 0;
// The last text shown left its last row open: it ends without a line break.
bool last_row_open = false;
// A wait has taken a key since the last text was shown. Where no line end
// came with it, the cursor is still on the row that it was typed on.
bool waited = false;
// The rows that the texts shown since the last wait have moved the cursor
// down: their line breaks.
std::size_t rows_since_wait = 0;

// The most texts shown as one, and what they are as the screen takes them,
// in one write.
constexpr std::size_t MOST_TEXTS_AS_ONE = 2;
char laid_out[MOST_TEXTS_AS_ONE * MOST_LAID_OUT];

// What the screen has been given since input last came, write by write, for
// a platform that asks for it again (SCREEN_CHANGED): the texts of each
// write, the line end owed before them, and whether a wait that took a key
// came before it. A line a player types brings a few writes; where it
// brought more than these, shown_count goes on counting and nothing is
// shown again.
struct Shown {
    const Text* texts[MOST_TEXTS_AS_ONE];
    std::size_t count;
    std::string_view before;
    bool after_wait;
};
constexpr std::size_t MOST_SHOWN_AGAIN = 8;
Shown shown_writes[MOST_SHOWN_AGAIN];
std::size_t shown_count = 0;
// Input has come since the last write: the next starts a new record.
bool input_came = false;

// Shows again what was shown since input last came (show_again, below).
void show_again();

// Notes the last line end in what was just typed.
void note_line_ends(const char* bytes, std::size_t count)
{
    for (std::size_t at = count; at > 0; --at) {
        if (bytes[at - 1] == '\n' || bytes[at - 1] == '\r') {
            typed_line_end = bytes[at - 1];
            return;
        }
    }
}

// Reads the next input into `pending`, counted in code page 932 bytes, and
// returns how many; sets `ended` once input has ended.
std::size_t refill()
{
    for (;;) {
        const std::size_t kept = resume_typed(typed, pending);
        const std::size_t got = read_input(pending + kept, sizeof pending - kept);
        if (got == SCREEN_CHANGED) {
            // What was held of a character stays held for the read after.
            typed.held_count = kept;
            show_again();
            continue;
        }
        input_came = true;
        if (got == 0) {
            ended = true;
            return end_typed(pending, kept);
        }
        const std::size_t count = decode_typed(streams.input, typed, pending, kept + got);
        note_line_ends(pending, count);
        if (count > 0) {
            return count;
        }
        // Only the start of a character came: wait for what follows.
    }
}

// The next byte of input without taking it, or EOF at end of input.
int peek_key()
{
    if (next == filled && !ended) {
        filled = refill();
        next = 0;
    }
    return next < filled ? static_cast<unsigned char>(pending[next]) : EOF;
}

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// What the screen still needs, before the next text, for the line end last
// typed: the rest of the line break that its echo would have shown. A text
// is laid out for an echo that goes to the start of a fresh row.
constexpr std::string_view LF = "\n";
constexpr std::string_view CR_LF = "\r\n";
constexpr std::string_view CR = "\r";

std::string_view line_break(const Terminal& terminal)
{
    return terminal.screen.crlf ? CR_LF : LF;
}

std::string_view owed_for_typing(const Terminal& terminal)
{
    if (!terminal.echo.typed) {
        return {};
    }
    if (typed_line_end == 0) {
        // A key that a wait took without a line end (the second byte of a
        // character, a key without Enter under -icanon) leaves the cursor
        // on its row; the text starts where that wait's own Enter would
        // have put it.
        return waited ? line_break(terminal) : std::string_view{};
    }
    if (typed_line_end == '\r' || !terminal.echo.shows_lf) {
        // Echo off shows nothing; a CR's echo goes back to the row's start.
        return line_break(terminal);
    }
    return terminal.echo.lf_returns ? std::string_view{} : CR;
}

}  // namespace

void open_console()
{
    streams = open_platform();
}

namespace {

std::string_view form_of(const Text& text)
{
    return streams.output == Encoding::utf8 ? text.utf8 : text.shift_jis;
}

// Does the screen have the rows for `breaks` more line breaks since the last
// wait, and the row that the cursor waits on? (One of unknown height does.)
bool has_rows_for(const Screen& screen, std::size_t breaks)
{
    return screen.height == 0 || rows_since_wait + breaks < screen.height;
}

// Lays the texts out one after another into `out`, after `before`, and
// shows them in one write; where the screen is too short for them, their
// runs of empty lines are shortened first.
void show_laid_out(std::span<const Text* const> texts, const Screen& screen, std::string_view before, char* out)
{
    // Only the first text comes after what is owed.
    std::string_view owed = before;
    char* end = out;
    for (const Text* text : texts) {
        end += lay_out(*text, streams.output, screen, owed, end);
        owed = {};
    }
    const auto count = static_cast<std::size_t>(end - out);
    // What is owed before the texts ends the rows above them: only the
    // texts' own rows are counted, and shortened.
    char* const shown = out + before.size();
    std::size_t units = count - before.size();
    std::size_t breaks = line_breaks({shown, units});
    if (!has_rows_for(screen, breaks)) {
        units = shorten_empty_lines(shown, units, rows_since_wait + breaks + 1 - screen.height);
        breaks = line_breaks({shown, units});
    }
    rows_since_wait += breaks;
    show_units({out, before.size() + units});
}

// Notes a write to the screen: its texts, and what was owed before them.
void note_shown(std::span<const Text* const> texts, std::string_view before)
{
    if (input_came) {
        shown_count = 0;
        input_came = false;
    }
    if (shown_count < MOST_SHOWN_AGAIN) {
        Shown& each = shown_writes[shown_count];
        std::copy(texts.begin(), texts.end(), each.texts);
        each.count = texts.size();
        each.before = before;
        each.after_wait = waited;
    }
    ++shown_count;
}

// Shows again, write by write, what the screen has been given since input
// last came, laid out for it as it is now, each with the rows since its wait
// that it had; the wait that goes on has its own rows as they were.
void show_again()
{
    if (shown_count > MOST_SHOWN_AGAIN) {
        return;
    }
    const Terminal terminal = look_at_terminal();
    const std::size_t rows_of_this_wait = rows_since_wait;
    for (std::size_t at = 0; at < shown_count; ++at) {
        const Shown& each = shown_writes[at];
        if (at == 0 || each.after_wait) {
            rows_since_wait = 0;
        }
        show_laid_out(std::span<const Text* const>(each.texts, each.count), terminal.screen, each.before, laid_out);
    }
    rows_since_wait = rows_of_this_wait;
}

void write_on_screen(std::span<const Text* const> texts)
{
    const Terminal terminal = look_at_terminal();
    const std::string_view before = owed_for_typing(terminal);
    note_shown(texts, before);
    typed_line_end = 0;
    waited = false;
    last_row_open = !texts.back()->utf8.ends_with('\n');
    // Texts that fit the screen as they are, and line breaks that it takes
    // as they are, go as they are, each in a write of its own; a text's
    // line breaks are its lines but one.
    bool as_they_are = before.empty() && !terminal.screen.crlf;
    std::size_t breaks = 0;
    for (const Text* text : texts) {
        as_they_are = as_they_are && !needs_layout(*text, streams.output, terminal.screen);
        breaks += text->line_ends.size() - 1;
    }
    if (!as_they_are || !has_rows_for(terminal.screen, breaks)) {
        show_laid_out(texts, terminal.screen, before, laid_out);
        return;
    }
    rows_since_wait += breaks;
    for (const Text* text : texts) {
        show_units(form_of(*text));
    }
}

void write_as_one(std::span<const Text* const> texts)
{
    if (streams.on_screen) {
        write_on_screen(texts);
        return;
    }
    for (const Text* text : texts) {
        show_units(form_of(*text));
    }
}

}  // namespace

void write_text(const Text& text)
{
    const Text* const texts[] = {&text};
    write_as_one(texts);
}

void write_texts(const Text& first, const Text& second)
{
    const Text* const texts[MOST_TEXTS_AS_ONE] = {&first, &second};
    write_as_one(texts);
}

void close_console()
{
    if (!streams.on_screen) {
        return;
    }
    const Terminal terminal = look_at_terminal();
    if (!terminal.ends_on_fresh_row) {
        return;
    }
    // A line end typed since the last text has moved the cursor to a fresh
    // row, as far as the terminal's echo did; with nothing typed, the last
    // text's last row is the cursor's.
    const bool line_end_typed = terminal.echo.typed && typed_line_end != 0;
    const std::string_view after = line_end_typed  ? owed_for_typing(terminal)
                                   : last_row_open ? line_break(terminal)
                                                   : "";
    if (after.empty()) {
        return;
    }
    show_units(after);
}

int take_key()
{
    const int c = peek_key();
    if (c != EOF) {
        ++next;
    }
    return c;
}

void wait_key()
{
    rows_since_wait = 0;
    take_key();
    // At end of input a wait takes nothing, and the terminal echoes nothing:
    // the next text is owed the line break of an Enter all the same, so
    // that each page starts as it would after its own.
    waited = true;
}

namespace {

// Reads one number, as read_choice says.
int read_number(std::int32_t& choice)
{
    while (is_space(peek_key())) {
        take_key();
    }
    int c = peek_key();
    if (c == EOF) {
        return EOF;
    }
    const bool negative = c == '-';
    if (c == '+' || c == '-') {
        // Like "%d", the sign is taken even when no digit follows it.
        take_key();
        c = peek_key();
        if (c == EOF) {
            return EOF;
        }
    }
    if (!is_digit(c)) {
        return 0;
    }
    // Past the limit the digits are still taken, so that the whole number is
    // consumed, but no longer added up.
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int32_t>::min();
    const std::int64_t limit = negative ? -least : most;
    std::int64_t magnitude = 0;
    for (; is_digit(c); c = peek_key()) {
        if (magnitude <= limit) {
            magnitude = magnitude * 10 + (c - '0');
        }
        take_key();
    }
    if (magnitude > limit) {
        magnitude = limit;
    }
    choice = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return 1;
}

}  // namespace

int read_choice(std::int32_t& choice)
{
    rows_since_wait = 0;
    const int result = read_number(choice);
    waited = true;  // as a wait's, also at end of input
    return result;
}

void discard_line()
{
    // A terminal that no longer turns Enter's CR into LF ends its lines with
    // CR alone; a CR LF pair leaves its LF, which a number entry skips.
    for (int c = take_key(); c != '\n' && c != '\r' && c != EOF; c = take_key()) {
    }
}
