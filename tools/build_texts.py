#!/usr/bin/env python3
"""Builds the game's texts: reads the UTF-8 text files and writes, for each
module, a C++ header and source that hold every text in each form it is shown
in; and, for the tests, a catalog of every text and the texts as JSON.

    build_texts.py --columns N --breaks RULES [--phrases MODEL [--kept-whole KEPT]] --out DIR
                   [--catalog NAME.h] [--json FILE] [--layout NAME.h]
                   --module NAME.h FILE.texts... [--module NAME.h FILE.texts...]

Each module's header is written as DIR/NAME.h (as the sources include it, for
example "menu/menu_texts.h"), its source beside it. The catalog lists every
text of every module with its name and place; the JSON holds the texts as
UTF-8 strings (a table as a list) and the column limit.

A text file holds texts one after another:

    # The line right above a name is that text's comment.
    [TITLE_SCREEN]
    |ヴァルネシカ。\\n
    |\\n
    |PUSH　ANY KEY & ENTER.\\n

A text starts with its name in brackets; "[NAME 1]", "[NAME 2]", ... are the
entries of a table NAME. Each line of the text follows, after a "|". A line
break of the text is written as "\\n" at the end of its line, so a text that
does not end with one is plain to see; only the last line may lack it. Other
lines starting with "#", and empty lines, are comments. The file's own line
ends (LF or CR LF) are not part of any text. A name may be followed by
"break=spaces": on a terminal narrower than its lines, the text's rows break
only at its spaces (the menu's options).

Each text becomes a `Text` (console/text.h) with two forms, written as
escaped bytes so that every compiler reads them alike:

- Shift_JIS, as code page 932 is written by Windows and by glibc, by the
  rule of code_page_932.py, which typed characters are counted by too.
- UTF-8, for terminals that expect it, the web page and the Windows console.

and with its places, for a terminal narrower than its lines: one before each
character and one at the text's end, each counting from the start of its
line the columns in cells and in Shift_JIS bytes and the UTF-8 bytes before
it, and marking whether a row may start there and what ends the row before
(a sentence, a comma, a phrase, a word or nothing better), by the table of
break rules (RULES, src/console/line_breaks.txt, which tells the rule) and
the phrase model (MODEL, third_party/budoux/ja.json: BudouX's scores of the
characters around each place), but for the model's breaks inside the words
kept whole (KEPT, src/scenario/kept_whole.txt); and, at a line's start,
whether the line is a rule (one character, no letter, digit or space,
repeated), which a narrower screen shows cut to its width. The layout's
header (--layout) says how a place's marks are read, what a break costs,
the rules' limits, the most places a line has and the most code units a
text can take once laid out.

A character that has no Shift_JIS form, that would read back as another
character, or that would become one of the private-use single bytes stops the
build with the file, line, text and code point; so does a line wider than N
terminal columns, where East Asian wide and full-width characters take two;
so does a word kept whole that mends nothing: its line does not hold it, or
the model no longer cuts it.
"""

import argparse
import json
import os
import re
import sys
import unicodedata

from build_files import TextError, ascii_only, read_utf8, source_name, write_if_changed
from code_page_932 import describe, shift_jis

HEADER_LINE = re.compile(r"\[([A-Z][A-Z0-9_]*)(?: ([1-9][0-9]*))?\](?: +(break=spaces))?$")
LINE_BREAK = "\\n"


class Entry:
    """One text as read from its file."""

    def __init__(self, path, line, name, index, comment, spaces_only=False):
        self.path = path
        self.line = line
        self.name = name
        self.index = index  # its place in the table NAME, or None
        self.comment = comment
        self.spaces_only = spaces_only  # its rows break only at its spaces
        self.lines = []  # (line number, content, ends with a line break)

    def label(self):
        return self.name if self.index is None else f"{self.name} {self.index}"

    def value(self):
        return "".join(content + ("\n" if broken else "") for _, content, broken in self.lines)


def check_content(entry, number, content):
    """Refuses what a text line cannot hold: control characters, a backslash
    (other than in its closing "\\n"), and characters without a usable
    Shift_JIS form."""
    for character in content:
        where = f"{entry.label()}: {describe(character)}"
        if character == "\\":
            raise TextError(entry.path, number, f'{where}: a backslash may only end a line, as "\\n"')
        if unicodedata.category(character) == "Cc":
            raise TextError(entry.path, number, f"{where} is a control character")
        if unicodedata.category(character) in ("Cf", "Zl", "Zp"):
            raise TextError(entry.path, number, f"{where} is an invisible format character")
        try:
            shift_jis(character)
        except ValueError as fault:
            raise TextError(entry.path, number, f"{where} {fault}") from None


def cells(line):
    """The terminal columns a line takes: two for an East Asian wide or
    full-width character, none for a combining mark, one for the rest."""
    width = 0
    for character in line:
        if unicodedata.combining(character):
            continue
        width += 2 if unicodedata.east_asian_width(character) in ("W", "F") else 1
    return width


def check_width(entry, number, content, columns):
    """Refuses a line that would not fit on one screen line."""
    width = cells(content)
    if columns is not None and width > columns:
        raise TextError(entry.path, number,
                        f"{entry.label()}: the line takes {width} columns, more than the {columns} of a screen line")


class BreakRules:
    """Where rows may break and what a break there costs, as the table of
    break rules says."""

    def __init__(self):
        self.closing = set()
        self.sentence_end = set()
        self.comma = set()
        self.never_start = set()
        self.never_end = set()
        self.inseparable = set()
        self.spaces = set()
        # The numbers of the table, by keyword.
        self.numbers = {}
        # The phrase model (--phrases): the score of each of its features, by
        # feature and by the characters it sees; None where phrases are not
        # marked.
        self.phrases = None
        # The words kept whole (--kept-whole), each a KeptWhole.
        self.kept_whole = []

    def starts_nothing(self, character):
        """Is it a character that never starts a row?"""
        return character in self.never_start or character in self.closing or character in self.sentence_end \
            or character in self.comma


BREAK_SETS = {"closing": "closing", "sentence-end": "sentence_end", "comma": "comma", "never-start": "never_start",
              "never-end": "never_end", "inseparable": "inseparable", "space": "spaces"}
# What ends a row at a place, as the low bits of its marks say: nothing where
# a row may not start there, else from any other place up to the end of a
# sentence, each with the weight the table gives it.
BREAK_NONE, BREAK_OTHER, BREAK_WORD, BREAK_PHRASE, BREAK_COMMA, BREAK_SENTENCE = range(6)
BREAK_WEIGHTS = {BREAK_OTHER: "weight-other", BREAK_WORD: "weight-word", BREAK_PHRASE: "weight-phrase",
                 BREAK_COMMA: "weight-comma", BREAK_SENTENCE: "weight-sentence"}
# The limits of a laid-out row, as the layout's header names them.
BREAK_LIMITS = {"shortest-last-row": "SHORTEST_LAST_ROW",
                "least-full-after-punctuation-percent": "LEAST_FULL_AFTER_PUNCTUATION_PERCENT"}
BREAK_NUMBERS = [*BREAK_WEIGHTS.values(), "word-score", *BREAK_LIMITS]


def read_break_rules(path):
    """Reads the table of break rules; a fault stops the build with its place."""
    rules = BreakRules()
    try:
        with open(path, encoding="utf-8") as file:
            source = file.read()
    except (OSError, UnicodeDecodeError) as fault:
        raise TextError(path, 0, getattr(fault, "strerror", None) or "the file is not UTF-8") from None
    for number, line in enumerate(source.split("\n"), start=1):
        if not line.strip() or line.startswith("#"):
            continue
        keyword, tab, rest = line.partition("\t")
        if not tab or (keyword not in BREAK_SETS and keyword not in BREAK_NUMBERS):
            raise TextError(path, number, f'expected a keyword ({", ".join([*BREAK_SETS, *BREAK_NUMBERS])}), '
                                          'a tab and its characters or number')
        if keyword in BREAK_NUMBERS:
            if not re.fullmatch(r"-?[0-9]+", rest.strip()) or (keyword != "word-score" and rest.strip()[0] == "-"):
                raise TextError(path, number, f"{keyword}: expected a number, not {rest.strip()!r}")
            rules.numbers[keyword] = int(rest)
            continue
        characters = getattr(rules, BREAK_SETS[keyword])
        for word in rest.split(" "):
            if re.fullmatch(r"U\+[0-9A-F]{4,6}", word):
                characters.add(chr(int(word[2:], 16)))
            else:
                characters.update(word)
    for keyword in BREAK_NUMBERS:
        if keyword not in rules.numbers:
            raise TextError(path, 0, f"no {keyword}")
    return rules


class KeptWhole:
    """A word that the phrase model cuts in two and a row must not, and the
    line of a text where it does: the text's label and the line's number in
    it, from 1."""

    def __init__(self, path, number, word, label, line):
        self.path = path
        self.number = number
        self.word = word
        self.label = label
        self.line = line
        self.mended = False  # a break of the model inside it was dropped
        self.found = False  # its line holds it


KEPT_WHOLE_ENTRY = re.compile(r"([^\t]+)\t([A-Z][A-Z0-9_]*(?: [1-9][0-9]*)?):([1-9][0-9]*)$")


def read_kept_whole(path):
    """Reads the words kept whole: each line a word, a tab and the line it
    mends, as NAME:LINE ("PROLOGUE_PAGES 2:2", the second line of page 2);
    "#" starts a comment. A fault stops the build with its place."""
    kept = []
    for number, line in enumerate(read_utf8(path).split("\n"), start=1):
        line = line.removesuffix("\r")
        if not line.strip() or line.startswith("#"):
            continue
        entry = KEPT_WHOLE_ENTRY.match(line)
        if not entry:
            raise TextError(path, number, "expected a word, a tab and the line it mends, as NAME:LINE")
        kept.append(KeptWhole(path, number, entry.group(1), entry.group(2), int(entry.group(3))))
    return kept


def check_kept_whole(rules, labels):
    """Refuses a word kept whole whose line is not there, does not hold it,
    or no longer has a break of the phrase model inside it: an entry that
    mends nothing."""
    for kept in rules.kept_whole:
        where = f"{kept.word} ({kept.label}:{kept.line})"
        if kept.label not in labels:
            raise TextError(kept.path, kept.number, f"{where}: there is no text {kept.label}")
        if not kept.found:
            raise TextError(kept.path, kept.number, f"{where}: the line does not hold the word")
        if not kept.mended:
            raise TextError(kept.path, kept.number, f"{where}: the phrase model cuts the word nowhere; "
                                                    "the entry mends nothing")


# What a row may do at a place of a text, as the place's marks say, besides
# what ends a row there (BREAK_*, in MARK_BREAK).
MARK_BREAK = 0x07  # what ends the row before, where a row may start at the character here
MARK_SPACE = 0x08  # the character here is a space, dropped where a row breaks at it
MARK_WORD_START = 0x10  # a word starts here: a row breaks inside one only where it is wider than a row
MARK_RULE = 0x20  # the line that starts here is a rule, cut to the width where it is wider
MARK_LINE_END = 0x40  # a line ends here: at its line break, or at the text's end

# The characters each feature of the phrase model sees, from the place
# before character i: (first, last) offsets from i, as the model was trained.
PHRASE_FEATURES = {
    "UW1": (-3, -2), "UW2": (-2, -1), "UW3": (-1, 0), "UW4": (0, 1), "UW5": (1, 2), "UW6": (2, 3),
    "BW1": (-2, 0), "BW2": (-1, 1), "BW3": (0, 2),
    "TW1": (-3, 0), "TW2": (-2, 1), "TW3": (-1, 2), "TW4": (0, 3),
}


def read_phrase_model(path):
    """Reads the phrase model (a JSON object of features, each an object of
    characters and their scores); a fault stops the build with its place."""
    try:
        model = json.loads(read_utf8(path))
    except ValueError as fault:
        raise TextError(path, getattr(fault, "lineno", 0), f"not a phrase model: {fault}") from None
    if not isinstance(model, dict) or not all(isinstance(scores, dict) for scores in model.values()):
        raise TextError(path, 0, "not a phrase model: expected an object of features")
    return model


def phrase_starts(line, model, above=0):
    """The indexes of the characters of the line that start a phrase, as the
    model scores the place before each: the characters each feature sees
    around it (fewer near the line's ends, which then match nothing) add
    their scores to a base of minus half of all the scores, and a phrase
    starts where the sum is above zero. With `above`, the places whose sum is
    above that instead."""
    base = -sum(score for scores in model.values() for score in scores.values()) / 2
    starts = []
    for at in range(1, len(line)):
        score = base
        for feature, (first, last) in PHRASE_FEATURES.items():
            seen = line[max(at + first, 0) : max(at + last, 0)]
            score += model.get(feature, {}).get(seen, 0)
        if score > above:
            starts.append(at)
    return starts


def is_ascii_word(character):
    return "!" <= character <= "~"


def may_start_row(line, at, rules):
    """May a row start at the character `at` of the line (after the one
    before it)? At a run of spaces it may (the break drops the run) where
    the characters on either side of the run could meet at a break."""
    before, character = line[at - 1], line[at]
    if character in rules.spaces:
        after = line[at:].lstrip("".join(rules.spaces))[:1]
        return (before not in rules.spaces and before not in rules.never_end
                and (not after or not rules.starts_nothing(after)))
    if before in rules.spaces:
        return False
    if rules.starts_nothing(character) or before in rules.never_end:
        return False
    if is_ascii_word(before) and is_ascii_word(character):
        return False
    return not (before == character and character in rules.inseparable)


def punctuation_break(line, at, rules):
    """What ends a row that ends before the character `at`, as far as the
    punctuation before it says: a sentence's end, also where closing
    brackets follow it; a comma; else any other place."""
    before = at - 1
    while before > 0 and line[before] in rules.closing:
        before -= 1
    if line[before] in rules.sentence_end:
        return BREAK_SENTENCE
    if line[before] in rules.comma:
        return BREAK_COMMA
    return BREAK_OTHER


def is_rule(line):
    """Is the line a rule: one character, no letter, digit or space,
    repeated? A screen narrower than a rule shows it cut to its width, on
    one row, as a rule drawn across it."""
    return (len(line) > 1 and len(set(line)) == 1
            and unicodedata.category(line[0])[0] not in ("L", "N", "Z"))


def layout_places(entry, rules):
    """The place before each character of the text, and one at its end:
    (columns in cells, columns in Shift_JIS bytes, UTF-8 bytes) from the
    start of the place's line, and the place's marks. The Shift_JIS bytes
    are also the place's offset in the line's Shift_JIS form."""
    places = []
    # Each line's last place is where it ends: at its line break, or at the
    # text's end.
    for number, line in enumerate(entry.value().split("\n"), start=1):
        cells_before = bytes_before = utf8_before = 0
        for at, character in enumerate(line):
            marks = MARK_SPACE if character in rules.spaces else 0
            if at > 0 and may_start_row(line, at, rules):
                marks |= punctuation_break(line, at, rules)
                if character in rules.spaces:
                    # Spaces part the phrases, and the options of a text
                    # that breaks only at its spaces.
                    marks = max(marks & MARK_BREAK, BREAK_PHRASE) | MARK_SPACE | MARK_WORD_START
                elif (marks & MARK_BREAK) > BREAK_OTHER and not entry.spaces_only:
                    marks |= MARK_WORD_START
            if at == 0 and is_rule(line):
                marks |= MARK_RULE
            places.append([cells_before, bytes_before, utf8_before, marks])
            cells_before += cells(character)
            bytes_before += len(shift_jis(character))
            utf8_before += len(character.encode("utf-8"))
        places.append([cells_before, bytes_before, utf8_before, MARK_LINE_END])
        kept = [k for k in rules.kept_whole if k.label == entry.label() and k.line == number]
        mark_phrases(places[len(places) - 1 - len(line) :], line, rules, entry.spaces_only, kept)
    return [tuple(place) for place in places]


def mark_phrases(places, line, rules, spaces_only, kept=()):
    """Marks, in the places of the line, where the phrase model starts each
    phrase, and each word inside a phrase; where a row may not start there,
    a phrase at the next place where one may. A word kept whole is a word:
    the model's breaks inside it are dropped, and one starts at each of its
    ends. In a text that breaks only at its spaces, what they part are its
    words; the phrases and words inside one are where it breaks if it is
    wider than a row."""
    if rules.phrases is None:
        return
    starts_word = 0 if spaces_only else MARK_WORD_START

    def mark(start, broken):
        """Raises the place to `broken`; says whether it was lower."""
        marks = places[start][3]
        raised = max(marks & MARK_BREAK, broken) | (marks & ~MARK_BREAK) | starts_word
        places[start][3] = raised
        return raised != marks

    inside = {}  # the word kept whole that each place is inside
    edges = {}  # the words kept whole that start or end at each place
    for word in kept:
        at = line.find(word.word)
        word.found = word.found or at >= 0
        while at >= 0:
            inside.update((place, word) for place in range(at + 1, at + len(word.word)))
            for edge in (at, at + len(word.word)):
                edges.setdefault(edge, []).append(word)
            at = line.find(word.word, at + 1)
    phrases = set(phrase_starts(line, rules.phrases))
    words = set(phrase_starts(line, rules.phrases, rules.numbers["word-score"])) - phrases
    for starts, broken in ((words, BREAK_WORD), (phrases, BREAK_PHRASE)):
        for start in sorted(starts):
            if start in inside:
                inside[start].mended = True
                continue
            # A phrase moves on past what cannot start a row ("「人」が" and
            # "ははは...ご主人様" start theirs there); a word does not, as
            # the next place may be inside it.
            while broken == BREAK_PHRASE and start < len(line) and (start in inside
                                                                     or not places[start][3] & MARK_BREAK):
                start += 1
            if start not in inside and places[start][3] & MARK_BREAK:
                mark(start, broken)
    for edge, kept_there in edges.items():
        if 0 < edge < len(line) and edge not in inside and places[edge][3] & MARK_BREAK and mark(edge, BREAK_WORD):
            for word in kept_there:
                word.mended = True


def widest(entry, measure):
    """The widest line of the text, by `measure`."""
    return max(measure(content) for _, content, _ in entry.lines)


def shift_jis_bytes(line):
    """The columns a line takes on a code page 932 terminal: one a byte."""
    return sum(len(shift_jis(character)) for character in line)


def most_laid_out(entries):
    """The most code units a laid-out text can take: its own, a CR LF for
    every row it may be broken into (at most one a character), a CR for
    every line break, and a line break owed before it."""
    most = 0
    for entry in entries:
        value = entry.value()
        units = max(len(value.encode("utf-8")), shift_jis_bytes(value))
        most = max(most, 2 + units + 2 * len(value) + value.count("\n"))
    return most


def read_texts(path, columns=None):
    """Reads one text file into its entries, in file order."""
    source = read_utf8(path)
    if source.startswith("\ufeff"):
        source = source[1:]
    entries = []
    entry = None
    comment = None
    for number, line in enumerate(source.split("\n"), start=1):
        if line.endswith("\r"):
            line = line[:-1]
        if line.startswith("|"):
            if entry is None:
                raise TextError(path, number, "a text line before the first [NAME]")
            if entry.lines and not entry.lines[-1][2]:
                raise TextError(path, number, f'{entry.label()}: only the last line of a text may end without "\\n"')
            content = line[1:]
            broken = content.endswith(LINE_BREAK)
            if broken:
                content = content[: -len(LINE_BREAK)]
            elif not content:
                raise TextError(path, number, f'{entry.label()}: an empty line needs its "\\n"')
            check_content(entry, number, content)
            check_width(entry, number, content, columns)
            entry.lines.append((number, content, broken))
            comment = None
            continue
        stripped = line.strip()
        header = HEADER_LINE.match(stripped)
        if header:
            index = int(header.group(2)) if header.group(2) else None
            entry = Entry(path, number, header.group(1), index, comment, header.group(3) is not None)
            entries.append(entry)
            comment = None
        elif stripped.startswith("#"):
            comment = stripped[1:].strip()
        elif not stripped:
            comment = None
        else:
            raise TextError(path, number, 'expected "[NAME]", a text line starting with "|", or a "#" comment')
    for entry in entries:
        if not entry.lines:
            raise TextError(path, entry.line, f"{entry.label()}: the text is empty")
    return entries


def collect(paths, columns=None, seen=None):
    """Reads every file; returns the single texts and the tables, by name.
    `seen` holds the labels of other modules, so that no name is given twice."""
    singles = {}
    tables = {}
    seen = {} if seen is None else seen
    for path in paths:
        for entry in read_texts(path, columns):
            if entry.label() in seen:
                first = seen[entry.label()]
                raise TextError(path, entry.line, f"{entry.label()} is already defined at {first.path}:{first.line}")
            seen[entry.label()] = entry
            if entry.index is None:
                if entry.name in tables:
                    raise TextError(path, entry.line, f"{entry.name} is already a table")
                singles[entry.name] = entry
            else:
                if entry.name in singles:
                    raise TextError(path, entry.line, f"{entry.name} is already a single text")
                tables.setdefault(entry.name, []).append(entry)
    for name, entries in tables.items():
        entries.sort(key=lambda e: e.index)
        for expected, entry in enumerate(entries, start=1):
            if entry.index != expected:
                raise TextError(entry.path, entry.line, f"{name} has no entry {expected}")
    return singles, tables


def narrow_literal(data, indent):
    """A C++ string literal of the bytes, one piece per line of the text."""
    lines = data.split(b"\n")
    pieces = [line + b"\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    return f"\n{indent}".join('"' + "".join(f"\\x{byte:02x}" for byte in piece) + '"' for piece in pieces)


def definition(entry, indent, name):
    """The C++ initializer of one text, its lines indented by `indent`;
    `name` names the arrays of its places and its lines' ends."""
    value = entry.value()
    encoded = b"".join(shift_jis(character) for character in value)
    utf8 = value.encode("utf-8")
    inner = indent + "    "
    return (
        "{\n"
        f"{inner}{{{narrow_literal(encoded, inner + ' ')},\n{inner} {len(encoded)}}},\n"
        f"{inner}{{{narrow_literal(utf8, inner + ' ')},\n{inner} {len(utf8)}}},\n"
        f"{inner}{name}_PLACES,\n"
        f"{inner}{name}_LINE_ENDS,\n"
        f"{inner}{widest(entry, cells)},\n"
        f"{inner}{widest(entry, shift_jis_bytes)},\n"
        f"{indent}}}"
    )


def places_arrays(name, entry, rules):
    """The definitions of the arrays of a text's places and of its lines'
    ends (the index of the place where each line ends)."""
    places = layout_places(entry, rules)
    for cells_before, bytes_before, utf8_before, _ in places:
        if max(cells_before, bytes_before, utf8_before) > 0xFF:
            raise TextError(entry.path, entry.line, f"{entry.label()}: a line is longer than a place can count (255)")
    ends = [index for index, (_, _, _, marks) in enumerate(places) if marks & MARK_LINE_END]
    rows = []
    # The game reads where a line ends from LINE_ENDS: that mark is the
    # generator's own.
    for at in range(0, len(places), 6):
        rows.append("    " + " ".join(f"{{{c}, {b}, {u}, {m & ~MARK_LINE_END}}},"
                                      for c, b, u, m in places[at : at + 6]))
    return (f"const Place {name}_PLACES[{len(places)}] = {{\n" + "\n".join(rows) + "\n};\n"
            f"const std::uint16_t {name}_LINE_ENDS[{len(ends)}] = {{{', '.join(str(end) for end in ends)}}};\n")


def place_comment(entry, indent):
    """The text's comment and where it comes from."""
    place = ascii_only(f"{entry.path}:{entry.line}")
    # A backslash at its end would carry the comment on to the next line.
    if entry.comment and all(" " <= c <= "~" for c in entry.comment) and not entry.comment.endswith("\\"):
        return f"{indent}// {entry.comment} ({place})\n"
    return f"{indent}// {place}\n"


def banner(paths):
    return f"// Generated by tools/build_texts.py from {ascii_only(', '.join(paths))}.\n// Edit those files, not this one.\n"


def generate(paths, include, singles, tables, rules):
    """Returns the header and the source for the texts of one module."""
    header = [banner(paths), "#pragma once\n\n", '#include "console/text.h"\n\n']
    source = [banner(paths), f'#include "{include}"\n\n#include <cstdint>\n\nnamespace {{\n\n']
    # Each text's places and lines' ends, in arrays of their own, named after
    # the text, for the texts below.
    names = {}
    for name, entry in singles.items():
        names[id(entry)] = name
    for name, entries in tables.items():
        for position, entry in enumerate(entries):
            names[id(entry)] = f"{name}_{position}"
    for entry in [*singles.values(), *(e for entries in tables.values() for e in entries)]:
        source.append(places_arrays(names[id(entry)], entry, rules))
    source.append("\n}  // namespace\n")

    def text(entry, indent):
        return definition(entry, indent, names[id(entry)])

    for name, entry in singles.items():
        header.append(f"extern const Text {name};\n")
        source.append(f"\n{place_comment(entry, '')}const Text {name} = {text(entry, '')};\n")
    for name, entries in tables.items():
        header.append(f"extern const Text {name}[{len(entries)}];\n")
        source.append(f"\nconst Text {name}[{len(entries)}] = {{\n")
        for entry in entries:
            source.append(f"{place_comment(entry, '    ')}    {text(entry, '    ')},\n")
        source.append("};\n")
    return "".join(header), "".join(source)


def generate_layout(rules, modules):
    """Returns the header of the layout's rules: the marks of a place, what a
    break costs by what ends the row there, the limits of a laid-out row (in
    the words of the table of break rules, which says what they mean), the
    most places a line has, and the most code units a laid-out text can
    take."""
    entries = [entry for _, _, singles, tables in modules
               for entry in [*singles.values(), *(e for es in tables.values() for e in es)]]
    marks = [
        ("BREAK", MARK_BREAK, "what ends the row before, where a row may start at the character here (BREAK_*)"),
        ("SPACE", MARK_SPACE, "the character here is a space, dropped where a row breaks at it"),
        ("WORD_START", MARK_WORD_START, "a word starts here: a row breaks inside one only where it is wider"),
        ("RULE", MARK_RULE, "the line that starts here is a rule, cut to the width where it is wider"),
    ]
    breaks = [("NONE", BREAK_NONE, "a row may not start here"), ("OTHER", BREAK_OTHER, "any other place"),
              ("WORD", BREAK_WORD, "a word starts, inside a phrase"), ("PHRASE", BREAK_PHRASE, "a phrase starts"),
              ("COMMA", BREAK_COMMA, "after a comma"), ("SENTENCE", BREAK_SENTENCE, "after a sentence's end")]
    # A break where none may be costs what the least of the others does.
    weights = [rules.numbers[BREAK_WEIGHTS.get(broken, "weight-other")] for _, broken, _ in breaks]
    lines = [
        "// Generated by tools/build_texts.py from the table of break rules: how a\n"
        "// text's places are read, what a break costs, and the limits of a laid-out\n"
        "// row. Edit the table or the generator, not this.\n",
        "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\n",
        "// The marks of a place (Place::marks).\n",
    ]
    lines.extend(f"// {comment}\ninline constexpr std::uint8_t MARK_{name} = 0x{value:02x};\n"
                 for name, value, comment in marks)
    lines.append("\n// What ends a row at a place (MARK_BREAK), from worst to best.\n")
    lines.extend(f"inline constexpr std::uint8_t BREAK_{name} = {value};  // {comment}\n"
                 for name, value, comment in breaks)
    lines.append(
        "// What a break costs the line, by what ends the row there.\n"
        f"inline constexpr std::uint32_t BREAK_WEIGHTS[{len(breaks)}] = {{{', '.join(map(str, weights))}}};\n\n")
    lines.append("// The limits of a row, as the table names and tells them.\n")
    lines.extend(f"inline constexpr std::size_t {name} = {rules.numbers[keyword]};  // {keyword}\n"
                 for keyword, name in BREAK_LIMITS.items())
    lines.append(
        "\n// The most places that any line has: one before each of its characters,\n"
        "// and one at its end.\n"
        f"inline constexpr std::size_t MOST_LINE_PLACES = {most_line_places(entries)};\n"
        "// The most code units that any text can take once laid out.\n"
        f"inline constexpr std::size_t MOST_LAID_OUT = {most_laid_out(entries)};\n")
    return "".join(lines)


def most_line_places(entries):
    """The most places of any line of the texts."""
    return max(len(line) + 1 for entry in entries for line in entry.value().split("\n"))


def every_entry(modules):
    """Each text of every module, in module and file order: (C++ name, entry)."""
    for _, _, singles, tables in modules:
        for name, entry in singles.items():
            yield name, entry
        for name, entries in tables.items():
            for position, entry in enumerate(entries):
                yield f"{name}[{position}]", entry


def generate_catalog(modules, include):
    """Returns the header and the source of the catalog: every text of every
    module, with its name and the place it comes from, for the tests."""
    paths = [path for _, files, _, _ in modules for path in files]
    entries = list(every_entry(modules))
    header = (
        f"{banner(paths)}#pragma once\n\n#include <string_view>\n\n#include \"console/text.h\"\n\n"
        "// One text: its name (\"PROLOGUE_PAGES 3\" for an entry of a table), the file\n"
        "// and line it comes from, and the text as the game has it.\n"
        "struct CatalogEntry {\n    std::string_view name;\n    std::string_view place;\n    const Text& text;\n};\n\n"
        f"extern const CatalogEntry ALL_TEXTS[{len(entries)}];\n"
    )
    source = [banner(paths), f'#include "{include}"\n\n']
    source.extend(f'#include "{module}"\n' for module, _, _, _ in modules)
    source.append(f"\nconst CatalogEntry ALL_TEXTS[{len(entries)}] = {{\n")
    for name, entry in entries:
        place = "".join(f"\\{ord(c):03o}" if c in '"\\' else c for c in ascii_only(f"{entry.path}:{entry.line}"))
        source.append(f'    {{"{entry.label()}", "{place}", {name}}},\n')
    source.append("};\n")
    return header, "".join(source)


def generate_json(modules, columns):
    """The texts as UTF-8 strings by name, a table as a list, and the column
    limit: for the web page's tests and benchmark."""
    texts = {}
    for _, _, singles, tables in modules:
        texts.update((name, entry.value()) for name, entry in singles.items())
        texts.update((name, [entry.value() for entry in entries]) for name, entries in tables.items())
    return json.dumps({"columns": columns, "texts": texts}, indent=2, ensure_ascii=True) + "\n"


def main(arguments):
    parser = argparse.ArgumentParser(description="Builds the game's texts in every form they are shown in.")
    parser.add_argument("--columns", type=int, required=True, help="the most terminal columns a line may take")
    parser.add_argument("--out", required=True, help="the folder the headers and sources go to")
    parser.add_argument("--catalog", help="the catalog's header, NAME.h, of every text for the tests")
    parser.add_argument("--json", help="the file the texts go to as JSON")
    parser.add_argument("--breaks", required=True, help="the table of break rules, where a row may start")
    parser.add_argument("--phrases", metavar="MODEL",
                        help="the phrase model (JSON), by which rows break between phrases where they can")
    parser.add_argument("--kept-whole", metavar="FILE",
                        help="the words kept whole, which the phrase model cuts in two and a row must not")
    parser.add_argument("--layout", help="the layout rules' header, NAME.h: how the texts' layout is read")
    parser.add_argument("--module", nargs="+", action="append", required=True, metavar=("NAME.h", "FILE"),
                        help="a module's header, as the sources include it, then its text files in order")
    options = parser.parse_args(arguments)
    modules = []
    seen = {}
    try:
        rules = read_break_rules(options.breaks)
        if options.phrases:
            rules.phrases = read_phrase_model(options.phrases)
        if options.kept_whole:
            rules.kept_whole = read_kept_whole(options.kept_whole)
        for include, *files in options.module:
            if not files:
                parser.error(f"--module {include}: no text files")
            modules.append((include, files, *collect(files, options.columns, seen)))
    except TextError as fault:
        print(fault, file=sys.stderr)
        return 1
    outputs = {}
    for include, files, singles, tables in modules:
        outputs[include], outputs[source_name(include)] = generate(files, include, singles, tables, rules)
    try:
        check_kept_whole(rules, seen)
    except TextError as fault:
        print(fault, file=sys.stderr)
        return 1
    if options.catalog:
        outputs[options.catalog], outputs[source_name(options.catalog)] = generate_catalog(modules, options.catalog)
    if options.layout:
        outputs[options.layout] = generate_layout(rules, modules)
    for name, content in outputs.items():
        write_if_changed(os.path.join(options.out, name), content)
    if options.json:
        write_if_changed(options.json, generate_json(modules, options.columns))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
