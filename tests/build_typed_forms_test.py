#!/usr/bin/env python3
"""The typed table's generator: which characters a typed line counts as
their code page 932 bytes, by the texts' own rule, and the table it writes."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "build_typed_forms.py")
sys.path.insert(0, os.path.dirname(GENERATOR))
from code_page_932 import typed_form


class TypedForms(unittest.TestCase):
    def test_forms_of_typed_characters(self):
        """Pins: a typed character counts by the texts' own rule; one that
        would read back as another has no form."""
        cases = {
            "\u3042": "82a0",  # あ
            "\uff71": "b1",  # ｱ: one byte
            "\uff13": "8252",  # ３: not the digit 3
            "\u2170": "fa40",  # ⅰ: the IBM rows
            "\ue000": "f040",  # the first user-defined character
            "\u301c": None,  # 〜 would read back as ～ U+FF5E
            "\u2212": None,  # − would read back as － U+FF0D
            "\u00e9": None,  # é has none
            "\uf8f0": None,  # would be the private-use single byte A0
        }
        for character, expected in cases.items():
            form = typed_form(character)
            self.assertEqual(form.hex() if form is not None else None, expected, f"U+{ord(character):04X}")

    def test_the_table_is_plain_ascii_beside_its_header(self):
        """Pins: the header and its source go where the sources include them,
        in bytes that no compiler can read in another code page."""
        with tempfile.TemporaryDirectory() as directory:
            result = subprocess.run([sys.executable, "-B", GENERATOR, "--out", directory, "console/typed.h"],
                                    capture_output=True, text=True, check=False)
            self.assertEqual(result.returncode, 0, result.stderr)
            for name in ("typed.h", "typed.cpp"):
                with open(os.path.join(directory, "console", name), "rb") as file:
                    generated = file.read()
                self.assertTrue(all(32 <= byte < 127 or byte == 10 for byte in generated), name)
            self.assertIn(b'#include "console/typed.h"', generated)


if __name__ == "__main__":
    unittest.main()
