// Fuzz target: one whole run on whatever the fuzzer puts on standard input.
// Aborts, so that the fuzzer records a crash, when the run breaks a promise:
// output that starts with the title screen and, once input has ended, ends
// with the end notice. (The run returns; the game's main only adds status 0.)
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "scenario/run.h"
#include "scenario/scenario_texts.h"

namespace {

// Does the file at fd hold `text` at `offset`?
bool holds(int fd, off_t offset, std::string_view text)
{
    char buffer[512];
    if (offset < 0 || text.size() > sizeof buffer) {
        return false;
    }
    return pread(fd, buffer, text.size(), offset) == static_cast<ssize_t>(text.size()) &&
           std::memcmp(buffer, text.data(), text.size()) == 0;
}

}  // namespace

int main()
{
    const int output = memfd_create("varneshika-output", 0);
    if (output < 0 || dup2(output, STDOUT_FILENO) < 0) {
        return 1;  // no place to look at the output: nothing to check
    }
    run_trial();
    const off_t size = lseek(output, 0, SEEK_END);
    const std::string_view title = TITLE_SCREEN.shift_jis;
    const std::string_view end_notice = END_NOTICE.shift_jis;
    if (!holds(output, 0, title) || !holds(output, size - static_cast<off_t>(end_notice.size()), end_notice)) {
        std::abort();
    }
    return 0;
}
