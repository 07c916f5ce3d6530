#!/usr/bin/env python3
"""The third-party notices on small link maps: each link's notices name the
members it took and only those, and a member or a component without its
notice stops the release."""

import os
import subprocess
import sys
import tempfile
import unittest

NOTICES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "notices.py")
ARM = "/usr/lib/arm-linux-musleabihf"
X86 = "/usr/lib/x86_64-linux-musl"
GCC = "/usr/lib/gcc/x86_64-linux-gnu/12"


def link_map(pieces, searched=()):
    """A GNU ld map whose link took PIECES (ARCHIVE(MEMBER) or OBJECT) and also
    searched the archives SEARCHED, which gave nothing."""
    lines = ["Archive member included to satisfy reference by file (symbol)", ""]
    for piece in pieces:
        if "(" in piece:
            lines += [piece, "                              main.cpp.o (symbol)"]
    lines += ["", "Merging program properties", "", "Memory map", ""]
    lines += [f"LOAD {piece}" for piece in pieces if "(" not in piece]
    lines += [f"LOAD {archive}" for archive in searched]
    lines.append("LOAD CMakeFiles/varneshika.dir/src/scenario/main.cpp.o")
    return "\n".join(lines) + "\n"


def trace(pieces):
    """A wasm-ld --trace of a link that took PIECES."""
    return "\n".join(["CMakeFiles/varneshika.dir/src/scenario/main.cpp.o", "libvarneshika_core.a(run.cpp.o)", *pieces]) + "\n"


# Each link: how it is read, what it took, the components its notices name
# (with the files of the link), and words its notices must not hold.
LINKS = [
    ("the ARM memcpy brings its own notice", "--map",
     link_map([f"{ARM}/rcrt1.o", f"{ARM}/libc.a(memcpy.lo)", f"{ARM}/libc.a(write.lo)",
               "/usr/lib/gcc-cross/arm-linux-gnueabihf/12/crtbeginS.o"],
              searched=["/usr/lib/gcc-cross/arm-linux-gnueabihf/12/libgcc.a"]),
     ["GCC's runtime (crtbeginS.o)", "musl, the C library (libc.a, rcrt1.o)",
      "musl's memcpy for 32-bit ARM, src/string/arm/memcpy.S (memcpy.lo in libc.a)",
      "Copyright © 2008 The Android Open Source Project"],
     ["libgcc", "AArch64", "x86_64"]),
    ("no member of its own licence, no notice of its own", "--map",
     link_map([f"{X86}/rcrt1.o", f"{X86}/libc.a(memcpy.lo)", f"{GCC}/../../../../lib/gcc/x86_64-linux-gnu/12/crtendS.o"],
              searched=[f"{GCC}/libgcc.a", f"{GCC}/libgcc_eh.a"]),
     ["GCC's runtime (crtendS.o)", "musl, the C library (libc.a, rcrt1.o)"],
     ["Android", "Arm Limited", "Kain", "libgcc"]),
    ("a wasm trace, by its members", "--trace",
     trace(["/usr/share/emscripten/cache/sysroot/lib/wasm32-emscripten/libdlmalloc.a(dlmalloc.o)"]),
     ["dlmalloc, Doug Lea's malloc, as emscripten's libdlmalloc (libdlmalloc.a)"],
     ["libc.a", "xterm.js"]),
]

# Links that stop, and what the error names.
STOPS = [
    ("a member that musl's licence leaves to another", link_map([f"{X86}/libc.a(write.lo)", f"{X86}/libc.a(qsort.lo)"]),
     f"covers {X86}/libc.a(qsort.lo)"),
    ("a member of an archive that no notice covers",
     link_map([f"{X86}/libc.a(write.lo)", "/usr/lib/x86_64-linux-gnu/libc.a(printf.o)"]),
     "covers /usr/lib/x86_64-linux-gnu/libc.a(printf.o)"),
]


def notices(directory, option, content, *arguments):
    path = os.path.join(directory, "link")
    with open(path, "w", encoding="utf-8") as file:
        file.write(content)
    return subprocess.run([sys.executable, "-B", NOTICES, option, path, *arguments],
                          capture_output=True, text=True, check=False)


class Notices(unittest.TestCase):
    def test_each_link_names_what_it_took(self):
        for name, option, content, named, absent in LINKS:
            with self.subTest(name), tempfile.TemporaryDirectory() as directory:
                text = os.path.join(directory, "notices.txt")
                written = notices(directory, option, content, "--text", text)
                self.assertEqual(written.returncode, 0, written.stderr)
                with open(text, encoding="utf-8") as file:
                    content_written = file.read()
                for words in named:
                    self.assertIn(words, content_written)
                for words in absent:
                    self.assertNotIn(words, content_written)
                verified = notices(directory, option, content, "--verify", text)
                self.assertEqual(verified.returncode, 0, verified.stderr)

    def test_a_piece_without_a_notice_stops(self):
        for name, content, error in STOPS:
            with self.subTest(name), tempfile.TemporaryDirectory() as directory:
                stopped = notices(directory, "--map", content, "--text", os.path.join(directory, "notices.txt"))
                self.assertEqual(stopped.returncode, 1)
                self.assertIn(error, stopped.stderr)

    def test_a_file_without_a_components_notice_stops(self):
        """The ARM program's notices checked against a file that has every one
        but the memcpy's."""
        with tempfile.TemporaryDirectory() as directory:
            short = os.path.join(directory, "short.txt")
            every_but_memcpy = [f"{ARM}/rcrt1.o", f"{ARM}/libc.a(write.lo)", "/usr/lib/gcc-cross/arm-linux-gnueabihf/12/crtbeginS.o"]
            notices(directory, "--map", link_map(every_but_memcpy), "--text", short)
            stopped = notices(directory, "--map", LINKS[0][2], "--verify", short)
            self.assertEqual(stopped.returncode, 1)
            self.assertIn("carries no notice for musl's memcpy for 32-bit ARM, src/string/arm/memcpy.S (memcpy.lo in libc.a)\n",
                          stopped.stderr)

    def test_a_page_holds_the_games_licence(self):
        """A page has no LICENSE beside it: its notices hold the game's, and a
        page whose notices lack it stops."""
        link = LINKS[2][2]
        with tempfile.TemporaryDirectory() as directory:
            page, bare = os.path.join(directory, "page.html"), os.path.join(directory, "bare.html")
            with open(page, "w", encoding="utf-8") as file:
                file.write("<pre>%THIRD_PARTY_NOTICES%</pre>\n")
            self.assertEqual(notices(directory, "--trace", link, "--into-page", page).returncode, 0)
            with open(page, encoding="utf-8") as file:
                self.assertIn("Permission is hereby granted, free of charge", file.read())
            self.assertEqual(notices(directory, "--trace", link, "--verify", page).returncode, 0)
            notices(directory, "--trace", link, "--text", bare)
            stopped = notices(directory, "--trace", link, "--verify", bare)
            self.assertEqual(stopped.returncode, 1)
            self.assertIn("carries no notice for the game's own LICENSE", stopped.stderr)


if __name__ == "__main__":
    unittest.main()
