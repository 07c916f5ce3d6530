#!/usr/bin/env python3
"""The typing table's reader: the rows it writes for every test that types
them, and the rows it refuses."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "typing_table.py")
HEADER = "# what the columns hold\ntyped\twaits\tpaths\thow\twhat\n"


def read_table(directory, source):
    """Runs the reader on a table of `source`; returns the table's path, the
    run, and the paths of the header and the JSON it writes."""
    table = os.path.join(directory, "typing.tsv")
    with open(table, "w", encoding="utf-8", newline="\n") as file:
        file.write(source)
    header, rows = os.path.join(directory, "typing.h"), os.path.join(directory, "typing.json")
    result = subprocess.run([sys.executable, "-B", READER, table, "--header", header, "--json", rows],
                            capture_output=True, text=True, check=False)
    return table, result, header, rows


class TypingTable(unittest.TestCase):
    def test_rows_for_the_tests(self):
        """Pins: each row's bytes in UTF-8 and as a code page 932 terminal
        sends them ("?" for a character without a form), a \\xHH one raw byte
        in both, and the paths it applies on, "all" naming every one."""
        with tempfile.TemporaryDirectory() as directory:
            _, result, header, rows = read_table(directory, HEADER + "あ🌙\\xff\t4\tall\tline\ta kana, a moon, a byte\n"
                                                                      "\t1\tpipe web\tbytes\tEnter\n")
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(rows, encoding="ascii") as file:
                self.assertEqual(json.load(file), [
                    {"what": "a kana, a moon, a byte", "typed": "あ🌙\\xff", "utf8": "e38182f09f8c99ff", "waits": 4,
                     "paths": ["pipe", "terminal", "tmux", "web"], "how": "line"},
                    {"what": "Enter", "typed": "", "utf8": "", "waits": 1, "paths": ["pipe", "web"], "how": "bytes"},
                ])
            with open(header, encoding="ascii") as file:
                generated = file.read()
            self.assertIn('{"a kana, a moon, a byte", "\\343\\201\\202\\360\\237\\214\\231\\377", "\\202\\240?\\377", '
                          "4, false, 0xf},", generated)
            self.assertIn('{"Enter", "", "", 1, true, 0x9},', generated)

    def test_a_row_unlike_the_header_stops_the_build_with_its_place(self):
        cases = [
            ("typed\twaits\tpaths\thow\twho\n", 1, "the header must name the columns typed, waits, paths, how, what"),
            ("# no rows, no header\n", 0, "no header"),
            (HEADER + "a\t2\tall\tline\n", 3, "a row has 5 fields, split by tabs"),
            (HEADER + "a\ttwo\tall\tline\tletter\n", 3, "waits must be a number, not 'two'"),
            (HEADER + "a\t2\tpipe moon\tline\tletter\n", 3, "no path 'moon'"),
            (HEADER + "a\t2\tall\tkeys\tletter\n", 3, "how must be line or bytes, not 'keys'"),
            (HEADER + "a\t2\tall\tline\tletter\nb\t2\tall\tline\tletter\n", 4, "each row's what must be its own"),
            (HEADER + "\\xf\t2\tall\tline\tbyte\n", 3, "typed: \\x needs two hexadecimal digits"),
        ]
        with tempfile.TemporaryDirectory() as directory:
            for source, line, message in cases:
                with self.subTest(source=source):
                    table, result, header, rows = read_table(directory, source)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(f"{table}:{line}: error: {message}", result.stderr)
                    self.assertFalse(os.path.exists(header) or os.path.exists(rows))


if __name__ == "__main__":
    unittest.main()
