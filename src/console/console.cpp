// The console's logic, the same on every platform: input is taken one byte
// at a time from what the platform has handed over, so a wait and a number
// entry see exactly the bytes that a terminal's line-buffered stream would
// give them, and leave the rest pending for the next one. Where the terminal
// types another encoding than code page 932, each character comes as many
// bytes as its code page 932 form has (console/typed.h).
#include "console/console.h"

#include <cstddef>
#include <cstdio>
#include <limits>
#if defined(_WIN32)
#include <algorithm>
#endif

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

// The text as the screen takes it, in one write.
char laid_out[MOST_LAID_OUT];
#if defined(_WIN32)
wchar_t laid_out_wide[MOST_LAID_OUT];
#endif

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
        if (got == 0) {
            ended = true;
            return end_typed(pending, kept);
        }
        const std::size_t count = decode_typed(streams.input, typed, pending, kept + got);
        note_line_ends(pending, count);
        ended = typed.closed;
        if (count > 0 || ended) {
            return count;
        }
        // Only the start of a character, or a CR, came: wait for what follows.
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
    if (typed_line_end == 0 || !terminal.echo.typed) {
        return {};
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

void write_text(const Text& text)
{
    const std::string_view whole = streams.output == Encoding::utf8 ? text.utf8 : text.shift_jis;
    if (!streams.on_screen) {
        show_units(whole);
        return;
    }
    const Terminal terminal = look_at_terminal();
    const std::string_view before = owed_for_typing(terminal);
    typed_line_end = 0;
    last_row_open = !text.utf8.ends_with('\n');
    const bool as_it_is =
        before.empty() && !terminal.screen.crlf && !needs_layout(text, streams.output, terminal.screen);
#if defined(_WIN32)
    if (streams.output == Encoding::utf16) {
        if (as_it_is) {
            show_units(text.utf16);
        } else {
            show_units({laid_out_wide, lay_out_utf16(text, terminal.screen, before, laid_out_wide)});
        }
        return;
    }
#endif
    if (as_it_is) {
        show_units(whole);
    } else {
        show_units({laid_out, lay_out(text, streams.output, terminal.screen, before, laid_out)});
    }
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
#if defined(_WIN32)
    if (streams.output == Encoding::utf16) {
        const wchar_t* const end = std::copy(after.begin(), after.end(), laid_out_wide);
        show_units({laid_out_wide, static_cast<std::size_t>(end - laid_out_wide)});
        return;
    }
#endif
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
    take_key();
}

int read_choice(std::int32_t& choice)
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

void discard_line()
{
    // A terminal that no longer turns Enter's CR into LF ends its lines with
    // CR alone; a CR LF pair leaves its LF, which a number entry skips.
    for (int c = take_key(); c != '\n' && c != '\r' && c != EOF; c = take_key()) {
    }
}
