#!/usr/bin/env python3
"""The text generator: its encoding rule against glibc's own converter, how
it reads a text file, where rows and phrases may start, and the faults that
stop the build."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GENERATOR = os.path.join(ROOT, "tools", "build_texts.py")
BREAK_RULES = os.path.join(ROOT, "src", "console", "line_breaks.txt")
PHRASE_MODEL = os.path.join(ROOT, "third_party", "budoux", "ja.json")
sys.path.insert(0, os.path.dirname(GENERATOR))
import build_texts
from code_page_932 import shift_jis


def write_file(directory, name, content, newline="\n"):
    path = os.path.join(directory, name)
    with open(path, "w", encoding="utf-8", newline=newline) as file:
        file.write(content)
    return path


def run_generator(directory, *paths, columns=82, extra=()):
    return subprocess.run(
        [sys.executable, "-B", GENERATOR, "--columns", str(columns), "--breaks", BREAK_RULES, "--out", directory, *extra,
         "--module", "t.h", *paths],
        capture_output=True, text=True, check=False)


class EncodingRule(unittest.TestCase):
    def test_every_character_as_glibc_writes_it(self):
        """Pins: for every character the generator accepts, its bytes are
        those of glibc's CP932, which are those of Windows."""
        accepted = {}
        for code in range(0x20, 0x10000):
            character = chr(code)
            if 0xD800 <= code <= 0xDFFF or character == "\x7f":
                continue
            try:
                accepted[character] = shift_jis(character)
            except ValueError:
                continue
        self.assertGreater(len(accepted), 7000)
        characters = sorted(accepted)
        glibc = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932"],
                               input="\n".join(characters).encode("utf-8"), capture_output=True, check=True)
        for character, theirs in zip(characters, glibc.stdout.split(b"\n")):
            self.assertEqual(accepted[character], theirs, f"U+{ord(character):04X}")

    def test_ibm_rows_are_preferred(self):
        cases = {
            "\u2170": "fa40",  # ⅰ: the codec alone would write EEEF
            "\u7e8a": "fa5c",  # 纊: ED40 in the NEC-selected rows
            "\u2235": "81e6",  # ∵: JIS X 0208, not NEC 879A or IBM FA5B
            "\uffe2": "81ca",  # ￢: JIS X 0208, not EEF9 or FA54
            "\u3000": "8140",
            "\uff76": "b6",  # ｶ: half-width katakana stays one byte
        }
        for character, expected in cases.items():
            self.assertEqual(shift_jis(character).hex(), expected, f"U+{ord(character):04X}")


class Columns(unittest.TestCase):
    def test_wide_characters_take_two_columns(self):
        cases = {
            "1.探検": 6,
            "PUSH　ANY": 9,  # the ideographic space is wide
            "ｱｲｳ": 3,  # half-width katakana take one each
            "ＡＢ３": 6,  # full-width letters and digits take two
            "...": 3,
            "か\u3099": 2,  # a combining mark takes none
        }
        for line, width in cases.items():
            self.assertEqual(build_texts.cells(line), width, line)

    def test_the_limit_is_the_widest_line_allowed(self):
        with tempfile.TemporaryDirectory() as directory:
            path = write_file(directory, "t.texts", "[T]\n|" + "あ" * 41 + "\n")
            self.assertEqual(run_generator(directory, path, columns=82).returncode, 0)
            self.assertEqual(run_generator(directory, path, columns=81).returncode, 1)


class ReadingTexts(unittest.TestCase):
    def test_line_breaks_are_where_the_file_says(self):
        source = ("# head of file\n\n# the first\n[FIRST]\n|\\n\n|a　b\\n\n|end\n\n"
                  "[PAGE 2]\n|two\\n\n[PAGE 1]\n|one\n")
        with tempfile.TemporaryDirectory() as directory:
            for newline in ("\n", "\r\n"):
                path = write_file(directory, "t.texts", source, newline)
                singles, tables = build_texts.collect([path])
                self.assertEqual(singles["FIRST"].value(), "\na　b\nend")
                self.assertEqual(singles["FIRST"].comment, "the first")
                self.assertEqual([page.value() for page in tables["PAGE"]], ["one", "two\n"])

    def test_faults_stop_the_build_with_their_place(self):
        """Each fault: the generator fails and names file:line, the text and,
        where a character is at fault, its code point."""
        cases = [
            ("[T]\n|moon🌙\\n\n", 2, "T: U+1F319 '🌙' has no Shift_JIS (code page 932) form"),
            ("[T]\n|wave〜dash\n", 2, "T: U+301C '〜' does not come back as itself from Shift_JIS: "
                                      "it would read back as U+FF5E '～'"),
            ("[T]\n|minus−\n", 2, "T: U+2212 '−' does not come back as itself"),
            ("[T]\n|\uf8f0\n", 2, "T: U+F8F0 '\uf8f0' would become the private-use single byte A0"),
            ("[T]\n|\x80\n", 2, "T: U+0080 is a control character"),
            ("[T]\n|tab\there\n", 2, "T: U+0009 is a control character"),
            ("[T]\n|zero\u200bwidth\n", 2, "T: U+200B is an invisible format character"),
            ("[T]\n|a\\nb\n", 2, "T: U+005C '\\': a backslash may only end a line"),
            ("[T]\n|no break\n|then more\n", 3, 'T: only the last line of a text may end without "\\n"'),
            ("[T]\n|\n", 2, 'T: an empty line needs its "\\n"'),
            ("|stray\n", 1, "a text line before the first [NAME]"),
            ("[T]\n\n[U]\n|u\n", 1, "T: the text is empty"),
            ("[T]\nplain words\n", 2, 'expected "[NAME]"'),
            ("[T]\n|a\n[T]\n|b\n", 3, "T is already defined at"),
            ("[P 1]\n|a\n[P 3]\n|c\n", 3, "P has no entry 2"),
            ("[P]\n|a\n[P 1]\n|c\n", 3, "P is already a single text"),
            ("[W]\n|ok\\n\n|" + "あ" * 41 + ".\\n\n", 3, "W: the line takes 83 columns, more than the 82 of a screen line"),
        ]
        with tempfile.TemporaryDirectory() as directory:
            for source, line, message in cases:
                with self.subTest(source=source):
                    path = write_file(directory, "bad.texts", source)
                    result = run_generator(directory, path)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(f"{path}:{line}: error: {message}", result.stderr)
                    self.assertFalse(os.path.exists(os.path.join(directory, "t.cpp")))

    def test_a_file_that_is_not_utf8(self):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "sjis.texts")
            with open(path, "wb") as file:
                file.write("[T]\n|ok\\n\n|".encode() + "ヴ".encode("cp932") + b"\n")
            result = run_generator(directory, path)
            self.assertEqual(result.returncode, 1)
            self.assertIn(f"{path}:3: error: the file is not UTF-8", result.stderr)

    def test_generated_source_is_plain_ascii_whatever_the_names(self):
        """Pins: the generated source holds no byte a compiler could read in
        another code page, nor a line end that would turn a comment into code,
        whatever the file's name and the comments hold."""
        comments = ["# ヴ is no ASCII", "# a carriage\rreturn = 1;", "# ends in a backslash \\"]
        with tempfile.TemporaryDirectory() as directory:
            path = write_file(directory, "テキスト.texts", "".join(f"{c}\n[T{i}]\n|ヴ\\n\n" for i, c in enumerate(comments)))
            self.assertEqual(run_generator(directory, path).returncode, 0)
            with open(os.path.join(directory, "t.cpp"), "rb") as file:
                generated = file.read()
            self.assertTrue(all(32 <= byte < 127 or byte == 10 for byte in generated))
            self.assertNotIn(b"\\\n", generated)
            self.assertIn(b'{"\\x83\\x94\\x0a",\n     3}', generated)
            self.assertIn(b'{"\\xe3\\x83\\xb4\\x0a",\n     4}', generated)

    def test_catalog_and_json_hold_every_text_of_every_module(self):
        with tempfile.TemporaryDirectory() as directory:
            first = write_file(directory, "a.texts", "[ONE]\n|ヴ\\n\n[PAGE 2]\n|b\n[PAGE 1]\n|a\n")
            second = write_file(directory, "b.texts", "[TWO]\n|2\n")
            json_path = os.path.join(directory, "texts.json")
            result = subprocess.run(
                [sys.executable, "-B", GENERATOR, "--columns", "82", "--breaks", BREAK_RULES, "--out", directory, "--catalog", "all.h",
                 "--json", json_path, "--module", "a/a_texts.h", first, "--module", "b/b_texts.h", second],
                capture_output=True, text=True, check=False)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(json_path, encoding="ascii") as file:
                self.assertEqual(json.load(file),
                                 {"columns": 82, "texts": {"ONE": "ヴ\n", "PAGE": ["a", "b"], "TWO": "2"}})
            with open(os.path.join(directory, "all.cpp"), encoding="ascii") as file:
                catalog = file.read()
            self.assertIn('#include "a/a_texts.h"', catalog)
            self.assertIn('#include "b/b_texts.h"', catalog)
            for row in (f'{{"ONE", "{first}:1", ONE}}', f'{{"PAGE 1", "{first}:5", PAGE[0]}}',
                        f'{{"PAGE 2", "{first}:3", PAGE[1]}}', f'{{"TWO", "{second}:1", TWO}}'):
                self.assertIn(row, catalog)
            with open(os.path.join(directory, "all.h"), encoding="ascii") as file:
                self.assertIn("extern const CatalogEntry ALL_TEXTS[4];", file.read())

    def test_a_name_given_in_two_modules(self):
        with tempfile.TemporaryDirectory() as directory:
            first = write_file(directory, "a.texts", "[ONE]\n|a\n")
            second = write_file(directory, "b.texts", "\n[ONE]\n|b\n")
            result = subprocess.run(
                [sys.executable, "-B", GENERATOR, "--columns", "82", "--breaks", BREAK_RULES, "--out", directory,
                 "--module", "a.h", first, "--module", "b.h", second],
                capture_output=True, text=True, check=False)
            self.assertEqual(result.returncode, 1)
            self.assertIn(f"{second}:2: error: ONE is already defined at {first}:1", result.stderr)

    def test_unchanged_files_are_left_alone(self):
        with tempfile.TemporaryDirectory() as directory:
            path = write_file(directory, "t.texts", "[T]\n|ヴ\\n\n")
            self.assertEqual(run_generator(directory, path).returncode, 0)
            source = os.path.join(directory, "t.cpp")
            before = os.stat(source).st_mtime_ns
            os.utime(source, ns=(before - 10**9, before - 10**9))
            self.assertEqual(run_generator(directory, path).returncode, 0)
            self.assertEqual(os.stat(source).st_mtime_ns, before - 10**9)


class RowBreaks(unittest.TestCase):
    """Where a row may start, as the table of break rules says, marked in each
    character's place."""

    rules = build_texts.read_break_rules(BREAK_RULES)

    def starts(self, line, spaces_only=False):
        """The line with "/" before each character where a row may start."""
        entry = build_texts.Entry("t.texts", 1, "T", None, None, spaces_only)
        entry.lines.append((2, line, False))
        places = build_texts.layout_places(entry, self.rules)
        return "".join(("/" if marks & build_texts.MARK_BREAK else "") + character
                       for character, (_, _, _, marks) in zip(line, places))

    def test_where_rows_may_start(self):
        """Pins: never before closing punctuation, small kana or the
        prolonged sound mark, never after an opening bracket, never inside an
        ASCII word, never inside a run of spaces or right after one, never
        between two of an inseparable character."""
        cases = {
            "私は、": "私/は、",
            "なかった。": "な/かっ/た。",
            "「あれ」が": "「あ/れ」/が",
            "ステータス": "ス/テー/タ/ス",
            "ver.体験版0.20は": "ver./体/験/版/0.20/は",
            "PUSH　ANY KEY": "PUSH/　ANY/ KEY",
            "制作　　　ゾ": "制/作/　　　ゾ",
            "様...？」": "様...？」",
            "待て……――と": "待/て/……/――/と",
            "（あ）": "（あ）",
            # Nor at a space between an opening bracket and what it opens,
            # or before what may not start a row.
            "あ「　う": "あ/「　う",
            "あ　」う": "あ　」/う",
        }
        for line, expected in cases.items():
            self.assertEqual(self.starts(line), expected, line)

    def test_a_rule_is_marked_at_its_start(self):
        """Pins: a line of one repeated character that is no letter, digit
        or space is a rule, marked at its first place; nothing else is."""
        for line, rule in (("////", True), ("――――", True), ("...", True), ("/", False), ("//a", False),
                           ("ああ", False), ("００", False), ("　　", False)):
            entry = build_texts.Entry("t.texts", 1, "T", None, None)
            entry.lines.append((2, line, False))
            marks = [m for _, _, _, m in build_texts.layout_places(entry, self.rules)]
            self.assertEqual([bool(m & build_texts.MARK_RULE) for m in marks], [rule] + [False] * len(line), line)

    def test_what_ends_a_row_where(self):
        """Pins: what ends the row before each place, by BudouX's Japanese
        model (these are its own phrases and words of these lines) and the
        punctuation before it: "‖" a sentence's end, also with the bracket
        that closes it but not one that closes a word; "," a comma; "|" a
        phrase, moved on past what may not start a row (its break before
        "..."), or a space; "¦" a word inside a phrase, where it may start
        a row and not past it; a word kept whole has no break of the model
        inside it, and a word starts at each of its ends; in a text that
        breaks only at its spaces, only they start words ("/")."""
        rules = build_texts.read_break_rules(BREAK_RULES)
        rules.phrases = build_texts.read_phrase_model(PHRASE_MODEL)
        shown = {build_texts.BREAK_WORD: "¦", build_texts.BREAK_PHRASE: "|", build_texts.BREAK_COMMA: ",",
                 build_texts.BREAK_SENTENCE: "‖"}

        def breaks(line, spaces_only=False, kept=()):
            entry = build_texts.Entry("t.texts", 1, "T", None, None, spaces_only)
            entry.lines.append((2, line, False))
            rules.kept_whole = [build_texts.KeptWhole("k.txt", 1, word, "T", 1) for word in kept]
            places = build_texts.layout_places(entry, rules)
            if spaces_only:
                return "".join(("/" if marks & build_texts.MARK_WORD_START else "") + character
                               for character, (_, _, _, marks) in zip(line, places))
            for _, _, _, marks in places[:-1]:
                self.assertEqual(bool(marks & build_texts.MARK_WORD_START),
                                 (marks & build_texts.MARK_BREAK) >= build_texts.BREAK_WORD, line)
            return "".join(shown.get(marks & build_texts.MARK_BREAK, "") + character
                           for character, (_, _, _, marks) in zip(line, places))

        cases = {
            "「あれ」としか呼べない。": "「あれ」と|しか|呼べない。",
            "時には、もう遅かった。": "時には、,もう|遅かった。",
            "「は、ははは...ご主人様...？」": "「は、,ははは...|ご主人様...？」",
            "存在。「あれ」が": "存在。‖「あれ」が",
            "ご主人様！」そして": "ご主人様！」‖そして",
            "「人」が、こんな": "「人」が、,こんな",
            "目を逸らすことができない。": "目を|逸らす¦ことが¦できない。",
            "「これ」を": "「これ」を",
            "PUSH　ANY KEY & ENTER.": "PUSH|　ANY| KEY| &| ENTER.",
        }
        for line, expected in cases.items():
            self.assertEqual(breaks(line), expected, line)
        for line, kept, without, with_kept in (
                ("「あれ」としか呼べない。", "としか", "「あれ」と|しか|呼べない。", "「あれ」¦としか|呼べない。"),
                ("日記に手がかりを見つけた。", "手がかりを", "日記に|手が|かりを|見つけた。", "日記に|手がかりを|見つけた。"),
                ("修復しなければならない", "しなければ", "修復しなければならない", "修復¦しなければ¦ならない")):
            self.assertEqual((breaks(line), breaks(line, kept=[kept])), (without, with_kept), line)
        self.assertEqual(breaks("1.探検に行かせる　2.移動", spaces_only=True), "1.探検に行かせる/　2.移動")
        self.assertEqual(self.starts("1.探検　2.移動", spaces_only=True), "1./探/検/　2./移/動")

    def test_each_place_cuts_the_line_between_characters(self):
        """Pins: at the place before each character and at each line's end,
        the line's Shift_JIS and UTF-8 forms cut into the characters before
        it and those after, and the columns before it are those that the
        characters before it take on a terminal (two for a wide one)."""
        entry = build_texts.Entry("t.texts", 1, "T", None, None)
        entry.lines += [(2, "aｱα字 b", True), (3, "c", False)]
        places = iter(build_texts.layout_places(entry, self.rules))
        for line, columns in (("aｱα字 b", [0, 1, 2, 3, 5, 6, 7]), ("c", [0, 1])):
            shift_jis, utf8 = line.encode("cp932"), line.encode("utf-8")
            for at, cells in enumerate(columns):
                cells_before, bytes_before, utf8_before, _ = next(places)
                self.assertEqual(cells_before, cells, line[:at])
                self.assertEqual(shift_jis[:bytes_before].decode("cp932", "replace"), line[:at])
                self.assertEqual(utf8[:utf8_before].decode("utf-8", "replace"), line[:at])
        self.assertIsNone(next(places, None))

    def test_a_word_kept_whole_that_mends_nothing_stops_the_build(self):
        """Pins: an entry of the words kept whole stops the build, with its
        place, where its line is not there, does not hold the word, or has
        no break of the model that the word would mend; a line that is no
        entry too."""
        text = "[T]\n|日記に手がかりを見つけた。\n"
        cases = {
            "手がかりを\tT:1\n": None,
            "# a comment\n手がかりを\tU:1\n": "kept.txt:2: error: 手がかりを (U:1): there is no text U",
            "手がかりを\tT:2\n": "kept.txt:1: error: 手がかりを (T:2): the line does not hold the word",
            "日記に\tT:1\n": "kept.txt:1: error: 日記に (T:1): the phrase model cuts the word nowhere",
            "手がかりを T:1\n": "kept.txt:1: error: expected a word, a tab and the line it mends",
        }
        self.expect_stops(cases, lambda directory, kept: run_generator(
            directory, write_file(directory, "t.texts", text),
            extra=("--phrases", PHRASE_MODEL, "--kept-whole", write_file(directory, "kept.txt", kept))))

    def test_faults_in_the_table_stop_the_build(self):
        cases = {
            "never-start 、\n": "rules.txt:1: error: expected a keyword",
            "# a comment\nshortest-last-row\tsix\n": "rules.txt:2: error: shortest-last-row: expected a number",
            "never-start\t、\n": "rules.txt:0: error: no weight-other",
            "word-score\t-1\nweight-other\t-1\n": "rules.txt:2: error: weight-other: expected a number",
        }
        self.expect_stops(cases, lambda directory, table: subprocess.run(
            [sys.executable, "-B", GENERATOR, "--columns", "82", "--breaks", write_file(directory, "rules.txt", table),
             "--out", directory, "--module", "t.h", write_file(directory, "t.texts", "[T]\n|a\n")],
            capture_output=True, text=True, check=False, cwd=directory))

    def expect_stops(self, cases, run):
        """Runs the generator on each case in a scratch folder, as `run`
        does, and expects it to stop with the case's message, or to build
        where the case has none."""
        for case, message in cases.items():
            with self.subTest(case=case), tempfile.TemporaryDirectory() as directory:
                result = run(directory, case)
                self.assertEqual(result.returncode, 0 if message is None else 1, result.stderr)
                if message is not None:
                    self.assertIn(message, result.stderr.replace(directory + os.sep, ""))


if __name__ == "__main__":
    unittest.main()
