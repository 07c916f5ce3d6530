#!/usr/bin/env python3
"""Plays the standard run in real terminals (tmux, UTF-8) of the sizes that
terminal windows open at, narrower and shorter, and reads the screen after
every step: no row may have wrapped (what tmux shows with and without
joining wrapped rows must agree), and no text may be lost but what a rule
(the separator) loses to the width. At the menu, the question and every
option must be in view, with the menu's empty lines as they are where the
rows are there for them and shortened, not gone, where not. Pages that one
line turns (あ and Enter) must leave the screen that one Enter each
leaves, and so must the pages that end of input (Ctrl-D) runs through,
down to the menu. Then the same run on
terminals left without echo or output processing must leave the screen
that a sane one does; a window made narrower mid-run must get the next page
in rows that fit it; and the shell's prompt must start on a row of its own
when the closing waits take what was typed after the number.

    tmux_layout.py [--sizes-only] TEXTS_JSON COMMAND...

TEXTS_JSON is the build's texts.json; COMMAND the game (or, for example,
wine game.exe, with --sizes-only, as the terminal's modes do not reach a
console, which lays its texts out one column narrower than its window, as
a row that filled the last one would be followed by an empty one). Each step waits until the screen holds everything the run has
said so far, or fails after thirty seconds.
"""

import json
import os
import shlex
import subprocess
import sys
import time
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "transcripts", "full_run.keys"), encoding="ascii") as keys_file:
    # The standard run's lines, without their line breaks.
    STANDARD_RUN = keys_file.read().split("\n")[:-1]
SIZES = [(80, 24), (60, 20), (40, 20), (20, 20), (80, 10), (60, 10), (40, 10)]
# Where end of input on the first page is played: windows down to a phone's.
END_OF_INPUT_SIZES = [(80, 24), (60, 20), (40, 20), (30, 16), (20, 12), (13, 10)]
# Terminal modes as a crashed program, or a user, may leave them, with what
# each sane run's screen must be compared as: without echo, what is typed
# before Enter never shows.
MODES = [("-echo", False), ("raw -echo", False), ("-opost", True), ("-onlcr", True)]
PROMPT = "PROMPT>"
SPACES = (" ", "\u3000", "\n", "\r")


def letters(text):
    """What a layout may move into other rows but never lose."""
    return "".join(c for c in text if c not in SPACES)


def cells(text):
    return sum(2 if unicodedata.east_asian_width(c) in ("W", "F") else 1 for c in text)


def rules_cut(text, width):
    """The text as a screen `width` columns wide shows its rules (its lines
    of one repeated character): cut to the width."""
    lines = text.split("\n")
    for at, line in enumerate(lines):
        if len(line) > 1 and len(set(line)) == 1 and cells(line) > width:
            lines[at] = line[: max(1, width // cells(line[0]))]
    return "\n".join(lines)


class Terminal:
    """One tmux server; each game runs in a session of its own."""

    def __init__(self):
        self.socket = f"varneshika-layout-{os.getpid()}"

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-u", "-L", self.socket, "-f", "/dev/null", *arguments],
                              capture_output=True, text=True, check=False)

    def start(self, name, size, shell):
        width, height = size
        started = self.tmux("new-session", "-d", "-s", name, "-x", str(width), "-y", str(height), shell)
        if started.returncode != 0:
            raise AssertionError(f"tmux could not start the game: {started.stderr}")

    def type(self, name, keys):
        if keys:
            self.tmux("send-keys", "-t", name, "-l", keys)
        self.tmux("send-keys", "-t", name, "Enter")

    def capture(self, name, joined=False):
        """Every row, the history's included, without trailing blanks."""
        shown = self.tmux("capture-pane", "-p", *(["-J"] if joined else []), "-t", name, "-S", "-", "-E", "-")
        rows = [row.rstrip() for row in shown.stdout.split("\n")]
        while rows and not rows[-1]:
            rows.pop()
        return rows

    def wait_for(self, name, wanted, what):
        """Waits until the screen holds exactly the letters `wanted`."""
        screen = []
        for _ in range(600):
            screen = self.capture(name, joined=True)
            if letters("".join(screen).replace(PROMPT, "")) == wanted:
                return
            time.sleep(0.05)
        raise AssertionError(f"{what}: the screen never held what the run has said\n--- screen ---\n"
                             + "\n".join(screen))

    def close(self):
        self.tmux("kill-server")


def steps_of(texts):
    """What the game says after each step of the standard run: the title
    screen first, then one entry per line of keys."""
    said = [texts["TITLE_SCREEN"]]
    said += texts["PROLOGUE_PAGES"]
    said.append(texts["SEPARATOR_LINE"] + texts["MENU_HEADLINE"] + texts["MENU_OPTIONS"])
    said.append(texts["ANSWER_REST"] + texts["END_NOTICE"])
    said.append("")
    if len(said) != len(STANDARD_RUN) + 1:
        raise AssertionError("the standard run's keys do not match the texts' steps")
    return said


def play(terminal, name, size, shell, said, echoed=True, check_rows=True, texts=None, width=None):
    """Plays the standard run, checking the screen after every step, and
    (given the texts) the menu in view when the game waits for a number.
    The game lays its texts out for `width` columns, or the terminal's."""
    terminal.start(name, size, shell)
    wanted = ""
    for step, keys in enumerate([None] + STANDARD_RUN):
        if keys is not None:
            terminal.type(name, keys)
            wanted += letters(keys) if echoed else ""
        wanted += letters(rules_cut(said[step], width or size[0]))
        terminal.wait_for(name, wanted, f"{name}, step {step}")
        if check_rows:
            plain, joined = terminal.capture(name), terminal.capture(name, joined=True)
            if plain != joined:
                raise AssertionError(f"{name}, step {step}: a row wrapped\n--- screen ---\n" + "\n".join(plain))
        if texts is not None and step == len(said) - 3:
            check_menu_in_view(terminal, name, size, texts)
    return terminal.capture(name)


def check_menu_in_view(terminal, name, size, texts):
    """The rows in view while the menu waits: the question, then empty rows,
    every option, empty rows and the cursor's. The empty rows are the
    menu's own where the screen has the rows for all of it, and fewer but
    at least one each where it has not."""
    shown = terminal.tmux("capture-pane", "-p", "-t", name).stdout.split("\n")[: size[1]]
    rows = [row.rstrip() for row in shown]
    headline, options = texts["MENU_HEADLINE"], texts["MENU_OPTIONS"]
    question = headline.split("\n")[0]
    within = f"{name}: the menu in view\n--- screen ---\n" + "\n".join(rows)
    if question not in rows:
        raise AssertionError(f"{within}\nno question")
    first = rows.index(question) + 1
    while first < len(rows) and not rows[first]:
        first += 1
    last = len(rows) - 1  # the cursor's row
    while last > first and not rows[last - 1]:
        last -= 1
    if letters("".join(rows[first:last])) != letters(options):
        raise AssertionError(f"{within}\nnot every option")
    between, after = first - rows.index(question) - 1, len(rows) - 1 - last
    own = (headline.count("\n") - 1, options.count("\n") - 1)
    # The separator, the question, its empty lines, the options, theirs and
    # the cursor's row.
    needed = 2 + own[0] + (last - first) + own[1] + 1
    if size[1] >= needed:
        if (between, after) != own:
            raise AssertionError(f"{within}\nthe empty lines are not the menu's own {own}")
    elif not (1 <= between <= own[0] and 1 <= after <= own[1] and (between, after) != own):
        raise AssertionError(f"{within}\nthe empty lines are not shortened, or gone")


def main(arguments):
    sizes_only = arguments[:1] == ["--sizes-only"]
    if sizes_only:
        arguments = arguments[1:]
    if len(arguments) < 2:
        sys.exit(__doc__)
    with open(arguments[0], encoding="ascii") as file:
        texts = json.load(file)["texts"]
    command = " ".join(shlex.quote(word) for word in arguments[1:])
    said = steps_of(texts)
    environment = "env LANG=C.UTF-8 LC_ALL= LC_CTYPE="
    terminal = Terminal()
    try:
        sane = {}
        for size in SIZES:
            name = f"sane{size[0]}x{size[1]}"
            sane[size] = play(terminal, name, size, f"{environment} {command}; sleep 60", said, texts=texts,
                              width=size[0] - 1 if sizes_only else size[0])
            print(f"tmux: at {size[0]}x{size[1]} no row wraps, nothing is lost, and the menu is in view")
        if sizes_only:
            return 0

        size = SIZES[0]
        typed = {line for line in STANDARD_RUN if line}
        for modes, echoed in MODES:
            name = "modes" + modes.replace(" ", "").replace("-", "_")
            shell = f"stty {modes}; {environment} {command}; sleep 60"
            screen = play(terminal, name, size, shell, said, echoed, check_rows=False)
            expected = [("" if not echoed and row in typed else row) for row in sane[size]]
            if screen != expected:
                raise AssertionError(f"stty {modes}: the screen is not a sane terminal's\n--- expected ---\n"
                                     + "\n".join(expected) + "\n--- screen ---\n" + "\n".join(screen))
            print(f"tmux: stty {modes} shows a sane terminal's screen")

        # あ and Enter turn three pages, which must leave the screen below
        # the title that three Enters leave; only the echo's row differs.
        screens = []
        # Each line typed once the screen shows what the last one turned, so
        # that its echo comes where a player's would.
        for name, lines in (("kana", [("あ", 3)]), ("enters", [("", 1), ("", 2), ("", 3)])):
            terminal.start(name, size, f"{environment} {command}; sleep 60")
            typed = ""
            terminal.wait_for(name, letters(said[0]), f"{name}: the title screen")
            for keys, turned in lines:
                terminal.type(name, keys)
                typed += letters(keys)
                terminal.wait_for(name, letters(said[0]) + typed + letters("".join(said[1 : 1 + turned])),
                                  f"{name}: {turned} pages")
            screens.append(terminal.capture(name)[said[0].count("\n") + 1 :])
        if screens[0] != screens[1]:
            raise AssertionError("あ and Enter: not the screen of three Enters\n--- three Enters ---\n"
                                 + "\n".join(screens[1]) + "\n--- あ and Enter ---\n" + "\n".join(screens[0]))
        print("tmux: the pages that あ and Enter turn leave the screen of three Enters")

        # Ctrl-D on the first page runs the game to its end: down to the
        # menu's options, the screen's rows are those that an Enter at
        # every wait leaves. Each key is typed once the screen shows what
        # the last one turned, so that its echo comes where a player's would.
        options = texts["MENU_OPTIONS"].split("\n")[0]
        for size in END_OF_INPUT_SIZES:
            shown = []
            for name, ended in ((f"eof{size[0]}x{size[1]}", True), (f"enters{size[0]}x{size[1]}", False)):
                terminal.start(name, size, f"{environment} {command}; sleep 60")
                wanted = letters(said[0])
                terminal.wait_for(name, wanted, name)
                for step, keys in enumerate(STANDARD_RUN[: 1 if ended else -2], start=1):
                    terminal.type(name, keys)
                    wanted += letters(keys + rules_cut(said[step], size[0]))
                    terminal.wait_for(name, wanted, f"{name}, step {step}")
                if ended:
                    terminal.tmux("send-keys", "-t", name, "C-d")
                    wanted += "".join(letters(rules_cut(text, size[0])) for text in [*said[2:-2], texts["END_NOTICE"]])
                    terminal.wait_for(name, wanted, f"{name}, Ctrl-D")
                rows = terminal.capture(name)
                last = max((at for at, row in enumerate(rows) if row and options.endswith(row)), default=-1)
                shown.append(rows[: last + 1])
            if not shown[0] or shown[0] != shown[1]:
                raise AssertionError(f"Ctrl-D at {size[0]}x{size[1]}: not the rows of an Enter at every wait\n"
                                     "--- Enters ---\n" + "\n".join(shown[1]) + "\n--- Ctrl-D ---\n"
                                     + "\n".join(shown[0]))
            print(f"tmux: at {size[0]}x{size[1]} Ctrl-D on the first page leaves the rows of an Enter at every wait")

        # Made narrower mid-run: the next page comes in rows that fit.
        name = "resized"
        terminal.start(name, size, f"{environment} {command}; sleep 60")
        wanted = letters(said[0])
        for step in range(1, 3):
            terminal.type(name, "")
            wanted += letters(said[step])
        terminal.wait_for(name, wanted, "before the resize")
        narrower = 40
        terminal.tmux("resize-window", "-t", name, "-x", str(narrower), "-y", "20")
        terminal.type(name, "")
        wanted += letters(said[3])
        terminal.wait_for(name, wanted, "after the resize")
        # The page's rows, found from the bottom; none of them may have wrapped.
        plain, joined = terminal.capture(name), terminal.capture(name, joined=True)
        count = 0
        while count < len(plain) and letters("".join(plain[len(plain) - count:])) != letters(said[3]):
            count += 1
        if count == len(plain) or plain[-count:] != joined[-count:]:
            raise AssertionError("resized: the page after it wrapped\n--- screen ---\n" + "\n".join(plain))
        print(f"tmux: made {narrower} columns wide mid-run, the next page fits")

        # "3 " and Enter: the closing waits take the space and the line end.
        name = "prompt"
        terminal.start(name, size, f"{environment} {command}; printf '{PROMPT}'; sleep 60")
        for keys in STANDARD_RUN[:-2] + ["3 "]:
            terminal.type(name, keys)
        for _ in range(600):
            screen = terminal.capture(name)
            if any(PROMPT in row for row in screen):
                break
            time.sleep(0.05)
        row = next((row for row in screen if PROMPT in row), "")
        if not row.startswith(PROMPT):
            raise AssertionError("the prompt does not start its own row\n--- screen ---\n" + "\n".join(screen))
        print("tmux: after \"3 \" and Enter the prompt starts a row of its own")
    finally:
        terminal.close()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except AssertionError as fault:
        print(f"tmux: {fault}", file=sys.stderr)
        sys.exit(1)
