#!/usr/bin/env python3
"""Types the rows of the typing table (transcripts/typing.tsv) that name the
path "tmux" into the game in a real terminal (tmux, with a UTF-8 locale) and
reads the whole screen after each key: every row must end exactly the waits
that its code page 932 bytes count, the same as on every other terminal.

    tmux_typing.py TEXTS_JSON COMMAND...   (the game, or for example: wine game.exe)

TEXTS_JSON is the build's texts.json; typing.json beside it holds the typing
table's rows as typing_table.py checked them. Each step waits until the
screen shows exactly what it must (tmux_driver); a key is typed only once
the screen shows that the last one was taken, so the terminal's echo is
where a player sees it. A row that ended too many waits shows one text too
many, or an echoed Enter in the wrong place, by the next step.
"""

import json
import os
import sys

from tmux_driver import Tmux, built_texts, exit_mark, standard_run, trimmed


def expect(pane, stream, what, ignored=None):
    """Waits until the screen shows exactly `stream`, the line `ignored` (an
    echo that the terminal may draw its own way) left aside."""
    wanted = trimmed(stream)

    def shown(screen):
        if ignored is not None and len(screen) > ignored:
            screen[ignored] = wanted[ignored] if len(wanted) > ignored else ""
        return screen == wanted

    pane.wait(shown, f"{what}\n--- expected ---\n" + "\n".join(wanted))


def finish(pane, steps_taken):
    """Plays the rest of the standard run after its first `steps_taken` lines,
    and waits for the game to exit 0, so that nothing of it is left running."""
    for line in standard_run()[steps_taken:]:
        pane.type(line)
    # Keys typed ahead of the game were echoed before the texts they end, so
    # the shell's line may follow the end notice on its row.
    status, rows = pane.wait_exit("the end of the standard run")
    if status != 0:
        raise AssertionError(f"the game exited {status}\n--- screen ---\n" + "\n".join(rows))


def main(texts_json, command):
    texts = built_texts(texts_json)["texts"]
    with open(os.path.join(os.path.dirname(texts_json), "typing.json"), encoding="ascii") as file:
        rows = [row for row in json.load(file) if "tmux" in row["paths"]]
    title, pages = texts["TITLE_SCREEN"], texts["PROLOGUE_PAGES"]
    menu = texts["MENU_HEADLINE"] + texts["MENU_OPTIONS"]
    rest_and_end = texts["ANSWER_REST"] + texts["END_NOTICE"]
    with Tmux() as tmux:
        # The title's wait is the line right below the title screen.
        echo_line = len(trimmed(title))
        for row in rows:
            what, keys, waits = row["what"], bytes.fromhex(row["utf8"]), row["waits"]
            pane = tmux.start(command)
            expect(pane, title, "the title screen")
            if row["how"] == "bytes":
                pane.send_bytes(keys, one_at_a_time=True)
            else:
                try:
                    pane.send(keys.decode())
                except UnicodeDecodeError:
                    pane.send_bytes(keys)  # no text: byte for byte, in one go
            pane.press("Enter")
            # The echo's own line is left aside: a byte that is no character
            # is drawn the terminal's way. Each page starts as after its own
            # Enter.
            stream = title + keys.decode(errors="replace") + "\n" + "\n".join(pages[:waits])
            expect(pane, stream, f"{what}, then Enter, must end {waits} waits", echo_line)
            pane.type("")
            expect(pane, stream + "\n" + pages[waits], f"{what}, then Enter twice, must end one more", echo_line)
            # The row's line and the Enter after it took `waits` + 1 waits.
            finish(pane, waits + 1)
            print(f"tmux: {what}, then Enter, ends {waits} waits")

        # At the menu: a full-width digit is no number; the characters after
        # a number are left for the closing waits, two bytes each.
        for line, answer in [
            ("３", texts["ANSWER_NOT_IMPLEMENTED"] + menu),
            ("3あ", rest_and_end),
        ]:
            pane = tmux.start(command)
            stream = title
            expect(pane, stream, "the title screen")
            for page in pages + [texts["SEPARATOR_LINE"] + menu]:
                pane.type("")
                stream += "\n" + page
                expect(pane, stream, "Enter at every wait up to the menu")
            pane.type(line)
            stream += line + "\n" + answer
            if line == "３":
                expect(pane, stream, "３ at the menu must be answered once, and the menu shown again")
                pane.type("3")
                expect(pane, stream + "3\n" + rest_and_end, "then 3 must be answered")
                pane.type("")
                stream += "3\n" + rest_and_end + "\n"
            else:
                # Nothing typed ends the end notice's line: the game does, as
                # it exits, so that what comes next starts on a row of its own.
                stream += "\n"
            expect(pane, stream + exit_mark(0), f"{line} at the menu, then the end")
            print(f"tmux: {line} at the menu is answered as it must")
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    try:
        sys.exit(main(sys.argv[1], sys.argv[2:]))
    except AssertionError as fault:
        print(f"tmux: {fault}", file=sys.stderr)
        sys.exit(1)
