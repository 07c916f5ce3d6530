#!/usr/bin/env python3
"""Types the rows of the typing table (transcripts/typing.tsv) that name the
path "tmux" into the game in a real terminal (tmux, with a UTF-8 locale) and
reads the whole screen after each key: every row must end exactly the waits
that its code page 932 bytes count, the same as on every other terminal.

    tmux_typing.py TEXTS_JSON COMMAND...   (the game, or for example: wine game.exe)

TEXTS_JSON is the build's texts.json; typing.json beside it holds the typing
table's rows as typing_table.py checked them. Each step waits until the screen shows exactly
what it must (or fails after thirty seconds); a key is typed only once the
screen shows that the last one was taken, so the terminal's echo is where a
player sees it. A row that ended too many waits shows one text too many, or
an echoed Enter in the wrong place, by the next step.
"""

import json
import os
import shlex
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The standard run's lines, without their line breaks.
with open(os.path.join(HERE, "transcripts", "full_run.keys"), encoding="ascii") as keys:
    STANDARD_RUN = keys.read().split("\n")[:-1]
EXITED = "[exited]"


class Terminal:
    """One tmux server, with a session of its own for each game played."""

    def __init__(self, command):
        self.socket = f"varneshika-typing-{os.getpid()}"
        self.command = command
        self.session = None

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-u", "-L", self.socket, "-f", "/dev/null", *arguments],
                              capture_output=True, text=True, check=False)

    def start(self, name):
        """Starts a game in a new session. The last one goes only then: a
        server left without any would exit, and might still be exiting when
        the next one is asked for."""
        shell = f"env LANG=C.UTF-8 LC_ALL= LC_CTYPE= {self.command}; printf '{EXITED}\\n'; sleep 60"
        started = self.tmux("new-session", "-d", "-s", name, "-x", "120", "-y", "200", shell)
        if started.returncode != 0:
            raise AssertionError(f"tmux could not start the game: {started.stderr}")
        if self.session is not None:
            self.tmux("kill-session", "-t", self.session)
        self.session = name

    def finish(self, steps_taken):
        """Plays the rest of the standard run (full_run.keys) after its first
        `steps_taken` lines, and waits for the game to exit, so that nothing
        of it is left running."""
        for line in STANDARD_RUN[steps_taken:]:
            self.type(line)
        for _ in range(600):
            # Keys typed ahead of the game were echoed before the texts they
            # end, so the shell's line may follow the end notice on its row.
            if any(EXITED in line for line in self.screen()):
                break
            time.sleep(0.05)
        else:
            raise AssertionError("the game never exited\n--- screen ---\n" + "\n".join(self.screen()))

    def type(self, keys, byte_by_byte=False):
        """Types `keys` (text, or bytes as they are), one key at a time if
        `byte_by_byte`, then Enter."""
        if isinstance(keys, bytes) and not byte_by_byte:
            try:
                keys = keys.decode()
            except UnicodeDecodeError:
                pass  # no text: typed byte for byte below, in one go
        if isinstance(keys, bytes):
            hexes = [f"{byte:02x}" for byte in keys]
            for piece in ([one] for one in hexes) if byte_by_byte else [hexes]:
                if piece:
                    self.tmux("send-keys", "-t", self.session, "-H", *piece)
        elif keys:
            self.tmux("send-keys", "-t", self.session, "-l", keys)
        self.tmux("send-keys", "-t", self.session, "Enter")

    def screen(self):
        shown = self.tmux("capture-pane", "-p", "-t", self.session, "-S", "-", "-E", "-").stdout
        return screen_lines(shown)

    def expect(self, stream, what, ignored=None):
        """Waits until the screen shows exactly `stream`, the line `ignored`
        (an echo that the terminal may draw its own way) left aside."""
        wanted = screen_lines(stream)
        screen = []
        for _ in range(600):
            screen = self.screen()
            if ignored is not None and len(screen) > ignored:
                screen[ignored] = wanted[ignored] if len(wanted) > ignored else ""
            if screen == wanted:
                return
            time.sleep(0.05)
        raise AssertionError(f"{what}: the screen never showed what it must\n--- expected ---\n"
                             + "\n".join(wanted) + "\n--- screen ---\n" + "\n".join(screen))

    def close(self):
        self.tmux("kill-server")


def screen_lines(text):
    """A screen's lines without their trailing blanks, and without the empty
    lines below the last one written."""
    lines = [line.rstrip() for line in text.split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def main(texts_json, command):
    with open(texts_json, encoding="ascii") as file:
        built = json.load(file)
    texts = built["texts"]
    with open(os.path.join(os.path.dirname(texts_json), "typing.json"), encoding="ascii") as file:
        rows = [row for row in json.load(file) if "tmux" in row["paths"]]
    title, pages = texts["TITLE_SCREEN"], texts["PROLOGUE_PAGES"]
    menu = texts["MENU_HEADLINE"] + texts["MENU_OPTIONS"]
    rest_and_end = texts["ANSWER_REST"] + texts["END_NOTICE"]
    terminal = Terminal(" ".join(shlex.quote(word) for word in command))
    try:
        # The title's wait is the line right below the title screen.
        echo_line = len(screen_lines(title))
        for number, row in enumerate(rows):
            what, keys, waits = row["what"], bytes.fromhex(row["utf8"]), row["waits"]
            terminal.start(f"row{number}")
            terminal.expect(title, "the title screen")
            terminal.type(keys, row["how"] == "bytes")
            # The echo's own line is left aside: a byte that is no character
            # is drawn the terminal's way. Each page starts as after its own
            # Enter.
            stream = title + keys.decode(errors="replace") + "\n" + "\n".join(pages[:waits])
            terminal.expect(stream, f"{what}, then Enter, must end {waits} waits", echo_line)
            terminal.type("")
            terminal.expect(stream + "\n" + pages[waits], f"{what}, then Enter twice, must end one more", echo_line)
            # The row's line and the Enter after it took `waits` + 1 waits.
            terminal.finish(waits + 1)
            print(f"tmux: {what}, then Enter, ends {waits} waits")

        # At the menu: a full-width digit is no number; the characters after
        # a number are left for the closing waits, two bytes each.
        for number, (line, answer) in enumerate([
            ("３", texts["ANSWER_NOT_IMPLEMENTED"] + menu),
            ("3あ", rest_and_end),
        ]):
            terminal.start(f"menu{number}")
            stream = title
            terminal.expect(stream, "the title screen")
            for page in pages + [texts["SEPARATOR_LINE"] + menu]:
                terminal.type("")
                stream += "\n" + page
                terminal.expect(stream, "Enter at every wait up to the menu")
            terminal.type(line)
            stream += line + "\n" + answer
            if line == "３":
                terminal.expect(stream, "３ at the menu must be answered once, and the menu shown again")
                terminal.type("3")
                terminal.expect(stream + "3\n" + rest_and_end, "then 3 must be answered")
                terminal.type("")
                stream += "3\n" + rest_and_end + "\n"
            else:
                # Nothing typed ends the end notice's line: the game does, as
                # it exits, so that what comes next starts on a row of its own.
                stream += "\n"
            terminal.expect(stream + EXITED, f"{line} at the menu, then the end")
            print(f"tmux: {line} at the menu is answered as it must")
    finally:
        terminal.close()
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    try:
        sys.exit(main(sys.argv[1], sys.argv[2:]))
    except AssertionError as fault:
        print(f"tmux: {fault}", file=sys.stderr)
        sys.exit(1)
