#!/usr/bin/env python3
"""Puts a benchmark's tables, read from standard input, into its section of
docs/benchmarks.md: between the lines "<!-- begin: NAME -->" and
"<!-- end: NAME -->", which must be there, with the machine they were
measured on.

    bench_doc.py DOC NAME <tables
"""

import os
import platform
import sys


def main(arguments):
    if len(arguments) != 2:
        sys.exit(__doc__)
    path, name = arguments
    begin, end = f"<!-- begin: {name} -->", f"<!-- end: {name} -->"
    with open(path, encoding="utf-8") as file:
        lines = file.read().split("\n")
    if begin not in lines or end not in lines or lines.index(begin) > lines.index(end):
        sys.exit(f"{path}: no section {name} (a line {begin!r}, then {end!r})")
    tables = sys.stdin.read().strip("\n")
    machine = f"{platform.machine()}, {os.cpu_count()} cores"
    section = [begin, "", tables, "", f"(Measured on {machine}.)", "", end]
    lines[lines.index(begin) : lines.index(end) + 1] = section
    partial = path + ".partial"
    with open(partial, "w", encoding="utf-8") as file:
        file.write("\n".join(lines))
    os.replace(partial, path)
    print(f"bench: the tables are in {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
