// The console on POSIX systems: texts leave through write(2) and input comes
// through read(2), with no stdio buffer between the game and the terminal.
//
// Standard output gets the Shift_JIS bytes, except a terminal whose locale
// names UTF-8, which gets each text's UTF-8 form. The locale is only read,
// never set.
//
// The descriptors may have been left non-blocking by whoever started the
// game. Their flags belong to descriptions shared with that parent, so they
// are never changed: a read or write that would block sleeps in poll(2)
// instead, and a text is written to its last byte.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "console/platform.h"

namespace {

// Set once, by open_platform: this run shows the UTF-8 forms.
bool utf8_terminal = false;

// Is c the same letter as lower (an ASCII lower-case letter or digit)?
bool same_letter(char c, char lower)
{
    return c == lower || (lower >= 'a' && lower <= 'z' && c == lower - 'a' + 'A');
}

// Does the codeset name "UTF-8" or "utf8", in any letter case?
bool names_utf8(std::string_view codeset)
{
    if (codeset.size() == 5) {
        return same_letter(codeset[0], 'u') && same_letter(codeset[1], 't') && same_letter(codeset[2], 'f') &&
               codeset[3] == '-' && codeset[4] == '8';
    }
    if (codeset.size() == 4) {
        return same_letter(codeset[0], 'u') && same_letter(codeset[1], 't') && same_letter(codeset[2], 'f') &&
               codeset[3] == '8';
    }
    return false;
}

// Does the locale that the environment names (LC_ALL, else LC_CTYPE, else
// LANG) use UTF-8?
bool locale_wants_utf8()
{
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            name = value;
            break;
        }
    }
    if (name == nullptr) {
        return false;
    }
    // language_TERRITORY.codeset@modifier; macOS also sets a bare "UTF-8".
    const char* dot = std::strchr(name, '.');
    std::string_view codeset = dot != nullptr ? dot + 1 : name;
    return names_utf8(codeset.substr(0, codeset.find('@')));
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

void open_platform()
{
    // A reader that has gone away must not kill the game: its writes just fail.
    signal(SIGPIPE, SIG_IGN);
    utf8_terminal = isatty(STDOUT_FILENO) == 1 && locale_wants_utf8();
}

std::size_t read_input(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno == EINTR || (would_block() && sleep_until_ready(STDIN_FILENO, POLLIN))) {
            continue;
        }
        return 0;  // a real read error ends input, as end of file does
    }
}

void show_text(const Text& text)
{
    std::string_view rest = utf8_terminal ? text.utf8 : text.shift_jis;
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
