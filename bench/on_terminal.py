#!/usr/bin/env python3
"""Runs a command with its standard input and output on a new pseudo-terminal
whose locale is C.UTF-8, types this script's standard input into it, and
copies what the terminal shows to standard output. Standard error stays this
script's own, so a tool such as valgrind can report there.

    on_terminal.py COMMAND [ARGUMENT...] <typed >shown
"""

import os
import subprocess
import sys


def main(command):
    typed = sys.stdin.buffer.read()
    master, slave = os.openpty()
    environment = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_CTYPE", "LANG")}
    environment["LANG"] = "C.UTF-8"
    child = subprocess.Popen(command, stdin=slave, stdout=slave, env=environment, start_new_session=True)
    os.close(slave)
    # The terminal holds the typed lines until the program reads them.
    os.write(master, typed)
    shown = bytearray()
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the program and every copy of the terminal are gone
            break
        if not chunk:
            break
        shown += chunk
    sys.stdout.buffer.write(shown)
    return child.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
