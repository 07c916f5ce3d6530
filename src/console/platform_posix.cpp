// The console on POSIX systems: texts leave through write(2) and input comes
// through read(2), with no stdio buffer between the game and the terminal.
//
// A terminal that uses UTF-8 gets each text's UTF-8 form, and its typing is
// read as UTF-8: one whose locale names UTF-8, or, where no locale is named
// at all (as in many containers and bare ssh sessions), one whose line
// discipline says so (IUTF8). Everything else gets the Shift_JIS bytes and
// is read as code page 932. Standard input and output are judged each on
// their own: one may be a terminal and the other a pipe. The locale is only
// read, never set.
//
// Before each text the terminal's size and modes are read again, never
// changed: a terminal narrower than a line gets it in rows that fit, one
// shorter than what it shows between two waits gets fewer empty lines, and
// one left without output processing or echo gets the line breaks that it
// would otherwise not show.
//
// The descriptors may have been left non-blocking by whoever started the
// game, and a terminal may have been left in non-canonical mode. Their flags
// and modes belong to the parent, so they are never changed: a read or write
// that would block sleeps in poll(2) instead, a terminal that returns nothing
// while no key is pressed (VMIN 0) is slept on too, and a text is written to
// its last byte.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "console/platform.h"

namespace {

// Set once, by open_platform: standard output and input are one terminal,
// so what is typed is echoed on this screen, by the modes read for both.
bool one_terminal = false;

// Does the terminal show an LF as CR LF (output processing on, ONLCR set)?
bool maps_lf_to_crlf(const termios& modes)
{
    return (modes.c_oflag & (OPOST | ONLCR)) == (OPOST | ONLCR);
}

// Does the codeset name UTF-8? Names compare as the C library compares
// them, by their letters, in any case, and digits alone: "UTF-8", "utf8" and
// "UTF_8" are all the same.
bool names_utf8(std::string_view codeset)
{
    constexpr std::string_view utf8 = "utf8";
    std::size_t matched = 0;
    for (char c : codeset) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if ((c < 'a' || c > 'z') && (c < '0' || c > '9')) {
            continue;
        }
        if (matched == utf8.size() || c != utf8[matched]) {
            return false;
        }
        ++matched;
    }
    return matched == utf8.size();
}

// What the environment's locale says of a terminal's codeset.
enum class Locale { unnamed, utf8, other };

// The locale that the environment names: LC_ALL, else LC_CTYPE, else LANG,
// the first that is set and not empty.
Locale named_locale()
{
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* name = std::getenv(variable);
        if (name == nullptr || name[0] == '\0') {
            continue;
        }
        // language_TERRITORY.codeset@modifier; macOS also sets a bare "UTF-8".
        const char* dot = std::strchr(name, '.');
        const std::string_view codeset = dot != nullptr ? dot + 1 : name;
        return names_utf8(codeset.substr(0, codeset.find('@'))) ? Locale::utf8 : Locale::other;
    }
    return Locale::unnamed;
}

// Is fd a terminal that shows and types UTF-8?
bool utf8_terminal_at(int fd, Locale locale)
{
    if (isatty(fd) != 1) {
        return false;
    }
    if (locale != Locale::unnamed) {
        return locale == Locale::utf8;
    }
#ifdef IUTF8
    termios modes{};
    return tcgetattr(fd, &modes) == 0 && (modes.c_iflag & IUTF8) != 0;
#else
    return false;
#endif
}

// Does standard input return nothing, rather than wait, while no key is
// pressed? A terminal does so in non-canonical mode with VMIN 0.
bool returns_nothing_while_idle()
{
    termios modes{};
    return tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ICANON) == 0 && modes.c_cc[VMIN] == 0;
}

// Did the call fail only because the descriptor is non-blocking?
bool would_block()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// Sleeps, without a timeout, until fd is ready for `events`. False when it
// never will be (hung up, failed, or not open), so that no caller spins.
bool sleep_until_ready(int fd, short events)
{
    pollfd watched{fd, events, 0};
    for (;;) {
        const int ready = poll(&watched, 1, -1);
        if (ready > 0) {
            return (watched.revents & events) != 0;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

Streams open_platform()
{
    // A reader that has gone away must not kill the game, nor a file that
    // has reached its size limit (ulimit -f): their writes just fail, as on
    // a full disk.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    const Locale locale = named_locale();
    Streams streams;
    streams.input = utf8_terminal_at(STDIN_FILENO, locale) ? Encoding::utf8 : Encoding::shift_jis;
    streams.output = utf8_terminal_at(STDOUT_FILENO, locale) ? Encoding::utf8 : Encoding::shift_jis;
    streams.on_screen = isatty(STDOUT_FILENO) == 1;
    struct stat output_device {};
    struct stat input_device {};
    one_terminal = streams.on_screen && isatty(STDIN_FILENO) == 1 && fstat(STDOUT_FILENO, &output_device) == 0 &&
                   fstat(STDIN_FILENO, &input_device) == 0 && output_device.st_rdev == input_device.st_rdev;
    return streams;
}

Terminal look_at_terminal()
{
    Terminal terminal;
    terminal.ends_on_fresh_row = true;
    // (Both are filled in by the calls that read them, or not read.)
    winsize size;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        terminal.screen.width = size.ws_col;
        terminal.screen.height = size.ws_row;
    }
    termios modes;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    const bool modes_read = tcgetattr(STDOUT_FILENO, &modes) == 0;
    if (modes_read) {
        // Left without output processing, or with no LF mapped to CR LF, the
        // terminal shows each line starting where the last one ended.
        terminal.screen.crlf = !maps_lf_to_crlf(modes);
    }
    // What is typed on another terminal, or comes from a pipe, is echoed
    // there or nowhere: this screen is owed nothing for it.
    if (one_terminal && modes_read) {
        terminal.echo.typed = true;
        terminal.echo.shows_lf =
            (modes.c_lflag & ECHO) != 0 || ((modes.c_lflag & ECHONL) != 0 && (modes.c_lflag & ICANON) != 0);
        terminal.echo.lf_returns = maps_lf_to_crlf(modes);
    }
    return terminal;
}

std::size_t read_input(char* buffer, std::size_t size)
{
    // Set once poll(2) has said that a key is there: a read that still
    // returns nothing then means the terminal has hung up.
    bool key_came = false;
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got > 0) {
            return static_cast<std::size_t>(got);
        }
        if (got == 0) {
            if (!key_came && returns_nothing_while_idle() && sleep_until_ready(STDIN_FILENO, POLLIN)) {
                key_came = true;
                continue;
            }
            return 0;
        }
        if (errno == EINTR || (would_block() && sleep_until_ready(STDIN_FILENO, POLLIN))) {
            continue;
        }
        return 0;  // a real read error ends input, as end of file does
    }
}

void show_units(std::string_view units)
{
    std::string_view rest = units;
    while (!rest.empty()) {
        const ssize_t written = write(STDOUT_FILENO, rest.data(), rest.size());
        if (written > 0) {
            rest.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EINTR || (would_block() && sleep_until_ready(STDOUT_FILENO, POLLOUT)))) {
            continue;
        } else {
            return;  // the reader has gone, or the disk is full: drop the rest
        }
    }
}
