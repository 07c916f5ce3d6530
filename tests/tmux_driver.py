"""The one driver of the tests that play the game in a real terminal, tmux:
it starts the game in a pane of a given size and terminal modes, types into
it, waits until the screen shows what a step must show, and reads the screen;
and it reads what those tests compare with (the standard run's keys, the
screens that the transcripts pin, what the game says at each step).

A wait never sleeps for a time: it reads the screen each time tmux tells
(through a control-mode client) that the pane has written, until the screen
shows what it must, and fails after STEP_BOUND seconds without it. The game
runs in a shell that prints its exit status in a mark of its own where a
shell's prompt would come, and the pane stays, dead, to be read.

    with Tmux() as tmux:
        pane = tmux.start(["./varneshika"], (80, 24))
        pane.type("")                 # Enter
        pane.wait(lambda rows: ..., "the first page")
        status, rows = pane.wait_exit("the end")
"""

import json
import os
import re
import select
import shlex
import subprocess
import time
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
TRANSCRIPTS = os.path.join(HERE, "transcripts")
# How long one step may take before the test fails; a whole run under wine
# takes a few seconds.
STEP_BOUND = 30
# The environment of every game: a UTF-8 terminal, as most are.
UTF8_ENVIRONMENT = "env LANG=C.UTF-8 LC_ALL= LC_CTYPE="
SPACES = (" ", "\u3000", "\n", "\r")


def exit_mark(status):
    """What the game's shell prints once the game has exited with `status`,
    where a prompt would come."""
    return f"[exited {status}]"


# Where a row holds the exit mark, and its status.
EXITED_AT = re.compile(re.escape(exit_mark("STATUS")).replace("STATUS", r"(\d+)"))


def standard_run():
    """The standard run's lines (tests/transcripts/full_run.keys), without
    their line breaks."""
    with open(os.path.join(TRANSCRIPTS, "full_run.keys"), encoding="ascii") as keys:
        return keys.read().split("\n")[:-1]


def built_texts(texts_json):
    """The build's texts.json: the game's texts as it shows them."""
    with open(texts_json, encoding="ascii") as file:
        return json.load(file)


def transcript_rows(name):
    """The rows of a screen that tests/transcripts/NAME.txt pins (its first
    line says what it pins; its last line break is the file's own)."""
    with open(os.path.join(TRANSCRIPTS, name + ".txt"), encoding="utf-8") as file:
        text = file.read()
    return text.split("\n")[1:-1]


def screen_sizes():
    """The sizes, in columns and rows, that the transcripts pin the standard
    run's screen at (screen_COLUMNSxROWS.txt), largest first."""
    found = (re.fullmatch(r"screen_(\d+)x(\d+)\.txt", name) for name in os.listdir(TRANSCRIPTS))
    return sorted(((int(m[1]), int(m[2])) for m in found if m), key=lambda size: (-size[1], -size[0]))


def said_by_step(texts):
    """What the game says after each step of the standard run: the title
    screen first, then one entry per line of keys."""
    said = [texts["TITLE_SCREEN"]]
    said += texts["PROLOGUE_PAGES"]
    said.append(texts["SEPARATOR_LINE"] + texts["MENU_HEADLINE"] + texts["MENU_OPTIONS"])
    said.append(texts["ANSWER_REST"] + texts["END_NOTICE"])
    said.append("")
    if len(said) != len(standard_run()) + 1:
        raise AssertionError("the standard run's keys do not match the texts' steps")
    return said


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


def trimmed(shown):
    """A capture's rows without their trailing blanks, and without the empty
    rows below the last one written."""
    rows = [row.rstrip(" ") for row in shown.split("\n")]
    while rows and not rows[-1]:
        rows.pop()
    return rows


class Tmux:
    """One tmux server, of this process alone; each game gets a session of
    its own, which stays once the game has exited."""

    def __init__(self):
        self.socket = f"varneshika-test-{os.getpid()}"
        self.panes = []

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-u", "-L", self.socket, "-f", "/dev/null", *arguments],
                              capture_output=True, text=True, check=False)

    def start(self, command, size=(120, 200), stty=None, marked=True):
        """Starts COMMAND (a list of words) in a pane of `size` (columns,
        rows), its terminal's modes first set by `stty` (as "raw -echo"). Once
        it has exited its shell prints the exit mark, or, if not `marked`,
        waits for a line that never comes, leaving the screen as the game
        left it, cursor and all."""
        name = f"game{len(self.panes)}"
        script = (f"stty {stty}; " if stty else "") + f'{UTF8_ENVIRONMENT} "$@"'
        script += f'; printf "{exit_mark("%d")}" "$?"' if marked else "; read -r _"
        # A dead pane stays as it was, with nothing drawn over it. (The size
        # stays the window's: a control client has none of its own.)
        started = self.tmux("start-server",
                            ";", "set", "-g", "remain-on-exit", "on",
                            ";", "set", "-g", "remain-on-exit-format", "",
                            ";", "new-session", "-d", "-s", name, "-x", str(size[0]), "-y", str(size[1]),
                            "sh", "-c", script, "sh", *command)
        if started.returncode != 0:
            raise AssertionError(f"tmux could not start {shlex.join(command)}: {started.stderr}")
        pane = Pane(self, name, size)
        self.panes.append(pane)
        return pane

    def close(self):
        for pane in self.panes:
            pane.close()
        self.tmux("kill-server")


class Pane:
    """A game in a pane of its own."""

    def __init__(self, tmux, name, size):
        self.tmux = tmux
        self.name = name
        self.size = size
        # Told each time the pane writes, once attached: what the pane wrote
        # before that is on the screen when it is first read.
        self.events = subprocess.Popen(["tmux", "-u", "-L", tmux.socket, "-f", "/dev/null", "-C", "attach", "-t",
                                        name], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL)
        told = b""
        deadline = time.monotonic() + STEP_BOUND
        while b"%session-changed" not in told:
            told += self.told(deadline) or b""
            if time.monotonic() > deadline or self.events.poll() is not None:
                raise AssertionError(f"{name}: tmux's control client did not attach\n{told.decode(errors='replace')}")

    def send(self, text):
        """Types `text` as it is, with no Enter."""
        if text:
            self.tmux.tmux("send-keys", "-t", self.name, "-l", text)

    def send_bytes(self, data, one_at_a_time=False):
        """Types raw bytes, in one go or one key at a time."""
        hexes = [f"{byte:02x}" for byte in data]
        for piece in ([one] for one in hexes) if one_at_a_time else [hexes]:
            if piece:
                self.tmux.tmux("send-keys", "-t", self.name, "-H", *piece)

    def press(self, *keys):
        """Presses keys by tmux's names for them: Enter, C-d, ..."""
        self.tmux.tmux("send-keys", "-t", self.name, *keys)

    def type(self, line):
        """Types a line and Enter."""
        self.send(line)
        self.press("Enter")

    def rows(self, joined=False):
        """Every row, those scrolled away first; with `joined`, each row that
        the terminal wrapped joined to the next."""
        shown = self.tmux.tmux("capture-pane", "-p", *(["-J"] if joined else []), "-t", self.name, "-S", "-",
                               "-E", "-")
        return trimmed(shown.stdout)

    def visible_rows(self):
        """The rows in view, empty ones included."""
        shown = self.tmux.tmux("capture-pane", "-p", "-t", self.name).stdout.split("\n")
        return [row.rstrip(" ") for row in shown[: self.size[1]]]

    def cursor(self):
        """The cursor's column and row in view."""
        shown = self.tmux.tmux("display-message", "-p", "-t", self.name, "#{cursor_x} #{cursor_y}").stdout
        return tuple(int(number) for number in shown.split())

    def resize(self, size):
        self.tmux.tmux("resize-window", "-t", self.name, "-x", str(size[0]), "-y", str(size[1]))
        self.size = size

    def wait(self, done, what, joined=False):
        """Waits until `done(rows)` holds, reading the rows each time the pane
        has written, and returns them; fails, saying `what` it waited for,
        when STEP_BOUND seconds pass without."""
        deadline = time.monotonic() + STEP_BOUND
        while True:
            rows = self.rows(joined)
            if done(rows):
                return rows
            if not self.written(deadline):
                raise AssertionError(f"{self.name}: {what}: not on the screen within {STEP_BOUND} s\n"
                                     "--- screen ---\n" + "\n".join(rows))

    def wait_holding(self, wanted, what):
        """Waits until the screen holds exactly the letters `wanted` (what a
        layout may move into other rows, but never lose), the exit mark left
        aside, its wrapped rows joined."""
        self.wait(lambda rows: letters("".join(EXITED_AT.sub("", row) for row in rows)) == wanted,
                  f"{what}: what the run has said", joined=True)

    def wait_exit(self, what):
        """Waits until the game has exited; returns its status and the rows."""
        rows = self.wait(lambda rows: any(EXITED_AT.search(row) for row in rows), what)
        return int(next(EXITED_AT.search(row) for row in rows if EXITED_AT.search(row))[1]), rows

    def written(self, deadline):
        """Waits until the pane writes, or the deadline; tells which."""
        return bool(self.told(deadline))

    def told(self, deadline):
        """What the control client tells by the deadline (b"" for nothing,
        None once it has gone with the pane's session), all that is there:
        the screen is read once more for all of it."""
        out = self.events.stdout.fileno()
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([out], [], [], left)[0]:
            return b""
        told = b""
        while select.select([out], [], [], 0)[0]:
            more = os.read(out, 65536)
            if not more:
                return told or None
            told += more
        return told

    def close(self):
        if self.events.poll() is None:
            self.events.stdin.close()
            self.events.wait()
