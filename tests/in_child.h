// Runs a piece of the console's logic in a child process of its own, so that
// each case starts with fresh console state (input that has ended stays
// ended, a character cut off stays held), and brings back its report.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/console.h"

namespace fake {

// Runs `body` in a child process and returns what it returned.
template <typename Body>
std::string in_child(Body body)
{
    int pipe_ends[2];
    EXPECT_EQ(pipe(pipe_ends), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_ends[0]);
        const std::string report = body();
        (void)!write(pipe_ends[1], report.data(), report.size());
        _exit(0);
    }
    close(pipe_ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return report;
}

// Everything still pending, taken a byte at a time.
inline std::string rest_of_input()
{
    std::string left;
    for (int c = take_key(); c != EOF; c = take_key()) {
        left += static_cast<char>(c);
    }
    return left;
}

}  // namespace fake
