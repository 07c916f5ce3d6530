#!/usr/bin/env python3
"""Runs a command with its standard input and output on a new pseudo-terminal
whose locale is C.UTF-8, types this script's standard input into it, and
copies what the terminal shows to standard output. Standard error stays this
script's own, so a tool such as valgrind can report there. With --within,
a command still running after that many seconds is stopped, and this script
fails saying so. With --columns, the terminal is that many columns wide
(else it tells no width, and the program lays nothing out). With --pipe,
standard input and output are pipes instead, and the command gets the same
environment as on a terminal, so that two runs compare only what the
program does.

    on_terminal.py [--within SECONDS] [--columns N | --pipe] COMMAND [ARGUMENT...] <typed >shown
"""

import fcntl
import os
import struct
import termios
import select
import signal
import subprocess
import sys
import time


def main(arguments):
    within = None
    columns = 0
    if arguments[:1] == ["--within"]:
        within = float(arguments[1])
        arguments = arguments[2:]
    pipe = False
    if arguments[:1] == ["--columns"]:
        columns = int(arguments[1])
        arguments = arguments[2:]
    elif arguments[:1] == ["--pipe"]:
        pipe = True
        arguments = arguments[1:]
    command = arguments
    deadline = None if within is None else time.monotonic() + within
    typed = sys.stdin.buffer.read()
    environment = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_CTYPE", "LANG")}
    environment["LANG"] = "C.UTF-8"
    if pipe:
        child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=environment,
                                 start_new_session=True)
        try:
            shown, _ = child.communicate(typed, timeout=within)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
            sys.stderr.write(f"on_terminal: {' '.join(command)}: not done within {within:g} s\n")
            return 1
        sys.stdout.buffer.write(shown)
        return child.returncode
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    child = subprocess.Popen(command, stdin=slave, stdout=slave, env=environment, start_new_session=True)
    os.close(slave)
    # The terminal holds the typed lines until the program reads them.
    os.write(master, typed)
    shown = bytearray()

    def left():
        return None if deadline is None else max(0.0, deadline - time.monotonic())

    def give_up():
        # The command leads a session of its own: stop all of it.
        try:
            os.killpg(child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        child.wait()
        sys.stderr.write(f"on_terminal: {' '.join(command)}: not done within {within:g} s\n")
        return 1

    while True:
        if deadline is not None and not select.select([master], [], [], left())[0]:
            return give_up()
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the program and every copy of the terminal are gone
            break
        if not chunk:
            break
        shown += chunk
    sys.stdout.buffer.write(shown)
    try:
        return child.wait(timeout=left())
    except subprocess.TimeoutExpired:
        return give_up()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
