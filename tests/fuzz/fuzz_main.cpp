// Fuzz target: one whole run on whatever the fuzzer puts on standard input.
// Aborts, so that the fuzzer records a crash, when the run breaks a promise:
// exit status 0, output that starts with the title screen and, once input has
// ended, ends with the end notice.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scenario/scenario_texts.h"

int play_trial();

namespace {

// Does the file at fd hold `text` at `offset`?
bool holds(int fd, off_t offset, const char* text)
{
    char buffer[512];
    const std::size_t length = std::strlen(text);
    if (offset < 0 || length > sizeof buffer) {
        return false;
    }
    return pread(fd, buffer, length, offset) == static_cast<ssize_t>(length) && std::memcmp(buffer, text, length) == 0;
}

}  // namespace

int main()
{
    const int output = memfd_create("varneshika-output", 0);
    if (output < 0 || dup2(output, STDOUT_FILENO) < 0) {
        return 1;  // no place to look at the output: nothing to check
    }
    if (play_trial() != 0) {
        std::abort();
    }
    std::fflush(stdout);
    const off_t size = lseek(output, 0, SEEK_END);
    if (!holds(output, 0, TITLE_SCREEN) ||
        !holds(output, size - static_cast<off_t>(std::strlen(END_NOTICE)), END_NOTICE)) {
        std::abort();
    }
    return 0;
}
