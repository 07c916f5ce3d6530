#!/usr/bin/env python3
"""The release's SPDX documents, on a small page: the same bytes for the same
download, a namespace of the download's own, each piece with where it came
from, and a document that lacks a field SPDX 2.3 requires is refused."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools")
ROOT = os.path.join(TOOLS, "..")
XTERM = os.path.join(ROOT, "web", "vendor", "xterm")
ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1798200000")


def run(*arguments):
    return subprocess.run([sys.executable, "-B", *arguments], capture_output=True, text=True, env=ENVIRONMENT,
                          check=False)


def document(directory, page_text):
    """The SPDX document of a page holding PAGE_TEXT, the terminal's modules and
    emscripten's runtime (whose package, here, is the one of dpkg-query)."""
    page = os.path.join(directory, "page.html")
    with open(page, "w", encoding="utf-8") as file:
        file.write(page_text)
    pieces = os.path.join(directory, "pieces.json")
    found = run(os.path.join(TOOLS, "notices.py"), "--page", page, "--bundle",
                f"xterm.js={os.path.join(XTERM, 'bundled-sources.txt')}", "--pieces", pieces)
    assert found.returncode == 0, found.stderr
    out = os.path.join(directory, "page.html.spdx.json")
    written = run(os.path.join(TOOLS, "sbom.py"), "spdx", page, out, "--version", "0.1", "--pieces", pieces,
                  "--npm", f"xterm.js={os.path.join(XTERM, 'PACKAGE')}", "--deb-file", "emscripten=/usr/bin/dpkg-query")
    assert written.returncode == 0, written.stderr
    with open(out, encoding="utf-8") as file:
        return file.read()


PAGE = "<script>Module._emscripten_stack_init()</script>"

# What a document must not lack, and what the check says of it.
BROKEN = [
    ("no namespace", lambda d: d.pop("documentNamespace"), "the document has no documentNamespace"),
    ("a date with no time zone", lambda d: d["creationInfo"].update(created="2026-12-28 10:00"),
     "created is not YYYY-MM-DDThh:mm:ssZ"),
    ("a package without its location", lambda d: d["packages"][1].pop("downloadLocation"), "has no downloadLocation"),
    ("files analysed with no verification code", lambda d: d["packages"][0].update(filesAnalyzed=True),
     "has its files analysed but no packageVerificationCode"),
    ("a relationship to nothing", lambda d: d["relationships"][0].update(relatedSpdxElement="SPDXRef-None"),
     "names SPDXRef-None, which the document does not hold"),
]


class Spdx(unittest.TestCase):
    def test_the_same_page_gives_the_same_document_naming_each_origin(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            text = document(first, PAGE)
            self.assertEqual(text, document(second, PAGE))
            self.assertNotEqual(json.loads(text)["documentNamespace"],
                                json.loads(document(second, PAGE + " "))["documentNamespace"])
            checked = run(os.path.join(TOOLS, "sbom.py"), "check", os.path.join(first, "page.html.spdx.json"))
            self.assertEqual(checked.returncode, 0, checked.stderr)
        spdx = json.loads(text)
        self.assertEqual(spdx["creationInfo"]["created"], "2026-12-25T12:00:00Z")
        locators = [reference["referenceLocator"] for package in spdx["packages"]
                    for reference in package.get("externalRefs", [])]
        with open(os.path.join(XTERM, "PACKAGE"), encoding="utf-8") as file:
            xterm = file.readline().strip().replace("@xterm", "%40xterm")
        self.assertIn(f"pkg:npm/{xterm}", locators)
        self.assertTrue(any(locator.startswith("pkg:deb/debian/dpkg@") for locator in locators), locators)

    def test_a_document_without_a_required_field_is_refused(self):
        with tempfile.TemporaryDirectory() as directory:
            good = json.loads(document(directory, PAGE))
            for name, breaking, said in BROKEN:
                with self.subTest(name):
                    broken = json.loads(json.dumps(good))
                    breaking(broken)
                    path = os.path.join(directory, "broken.spdx.json")
                    with open(path, "w", encoding="utf-8") as file:
                        json.dump(broken, file)
                    checked = run(os.path.join(TOOLS, "sbom.py"), "check", path)
                    self.assertEqual(checked.returncode, 1)
                    self.assertIn(said, checked.stderr)


if __name__ == "__main__":
    unittest.main()
