#!/usr/bin/env python3
"""Plays the standard run in real terminals (tmux, UTF-8) of the sizes that
the transcripts pin its screen at (screen_COLUMNSxROWS.txt: the sizes that
terminal windows open at, narrower and shorter), and reads the screen after
every step: no row may have wrapped (what tmux shows with and without
joining wrapped rows must agree), and no text may be lost but what a rule
(the separator) loses to the width. At the menu, the question and every
option must be in view, with the menu's empty lines as they are where the
rows are there for them and shortened, not gone, where not. At its end the
screen must be the transcript's, row for row, and the shell's prompt on a
row of its own. Pages that one line turns (あ and Enter) must leave the
screen that one Enter each leaves, and so must those that end of input
(Ctrl-D) on the first page runs through, down to the menu, at every size
down to a phone's. Then the same run on terminals left
without echo or output processing must leave the screen that a sane one
does; a window made narrower mid-run must get the next page in rows that fit
it; and the shell's prompt must start on a row of its own when the closing
waits take what was typed after the number.

    tmux_layout.py [--console] TEXTS_JSON COMMAND...

TEXTS_JSON is the build's texts.json; COMMAND the game (or, for example,
wine game.exe, with --console: a console lays its texts out one column
narrower than its window, as a row that filled the last one would be
followed by an empty one, so each of its windows is one column wider than
the transcript's screen; and the terminal's modes do not reach it). Each
step waits until the screen holds everything the run has said so far
(tmux_driver).
"""

import sys

from tmux_driver import (EXITED_AT, Tmux, built_texts, exit_mark, letters, rules_cut, said_by_step, screen_sizes,
                         standard_run, transcript_rows)

# Terminal modes as a crashed program, or a user, may leave them, with what
# each sane run's screen must be compared as: without echo, what is typed
# before Enter never shows.
MODES = [("-echo", False), ("raw -echo", False), ("-opost", True), ("-onlcr", True)]
# Where end of input on the first page is played: windows down to a phone's.
END_OF_INPUT_SIZES = [(80, 24), (60, 20), (40, 20), (30, 16), (20, 12), (13, 10)]


def play(pane, said, width, echoed=True, check_rows=True, texts=None):
    """Plays the standard run, checking the screen after every step, and
    (given the texts) the menu in view when the game waits for a number.
    The game lays its texts out for `width` columns, and must exit 0 after
    the last step. Returns the screen then."""
    wanted = ""
    for step, keys in enumerate([None] + standard_run()):
        if keys is not None:
            pane.type(keys)
            wanted += letters(keys) if echoed else ""
        wanted += letters(rules_cut(said[step], width))
        pane.wait_holding(wanted, f"step {step}")
        if step == len(said) - 1:
            # The last Enter ends the game: its shell's mark comes too.
            status, _ = pane.wait_exit("the end of the run")
            if status != 0:
                raise AssertionError(f"{pane.name}: the game exited {status}")
        if check_rows:
            plain, joined = pane.rows(), pane.rows(joined=True)
            if plain != joined:
                raise AssertionError(f"{pane.name}, step {step}: a row wrapped\n--- screen ---\n" + "\n".join(plain))
        if texts is not None and step == len(said) - 3:
            check_menu_in_view(pane, texts)
    return pane.rows()


def check_menu_in_view(pane, texts):
    """The rows in view while the menu waits: the question, then empty rows,
    every option, empty rows and the cursor's. The empty rows are the
    menu's own where the screen has the rows for all of it, and fewer but
    at least one each where it has not."""
    rows = pane.visible_rows()
    headline, options = texts["MENU_HEADLINE"], texts["MENU_OPTIONS"]
    question = headline.split("\n")[0]
    within = f"{pane.name}: the menu in view\n--- screen ---\n" + "\n".join(rows)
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
    if pane.size[1] >= needed:
        if (between, after) != own:
            raise AssertionError(f"{within}\nthe empty lines are not the menu's own {own}")
    elif not (1 <= between <= own[0] and 1 <= after <= own[1] and (between, after) != own):
        raise AssertionError(f"{within}\nthe empty lines are not shortened, or gone")


def expect_rows(rows, expected, what):
    if rows != expected:
        raise AssertionError(f"{what}\n--- expected ---\n" + "\n".join(expected) + "\n--- screen ---\n"
                             + "\n".join(rows))


def main(arguments):
    console = arguments[:1] == ["--console"]
    if console:
        arguments = arguments[1:]
    if len(arguments) < 2:
        sys.exit(__doc__)
    texts = built_texts(arguments[0])["texts"]
    command = arguments[1:]
    said = said_by_step(texts)
    run = standard_run()
    with Tmux() as tmux:
        sane = {}
        for width, height in screen_sizes():
            pane = tmux.start(command, (width + 1 if console else width, height))
            sane[width, height] = play(pane, said, width, texts=texts)
            name = f"screen_{width}x{height}"
            expect_rows(sane[width, height], transcript_rows(name) + [exit_mark(0)],
                        f"{width}x{height}: the screen is not {name}.txt's")
            print(f"tmux: at {width}x{height} no row wraps, the menu is in view, and the screen is {name}.txt's")
        if console:
            return 0

        size = screen_sizes()[0]  # the largest, as most windows open
        typed = {line for line in run if line}
        for modes, echoed in MODES:
            screen = play(tmux.start(command, size, stty=modes), said, size[0], echoed, check_rows=False)
            expected = [("" if not echoed and row in typed else row) for row in sane[size]]
            expect_rows(screen, expected, f"stty {modes}: the screen is not a sane terminal's")
            print(f"tmux: stty {modes} shows a sane terminal's screen")

        # あ and Enter turn three pages, which must leave the screen below
        # the title that three Enters leave; only the echo's row differs.
        screens = []
        # Each line typed once the screen shows what the last one turned, so
        # that its echo comes where a player's would.
        for lines in ([("あ", 3)], [("", 1), ("", 2), ("", 3)]):
            pane = tmux.start(command, size)
            typed = ""
            pane.wait_holding(letters(said[0]), "the title screen")
            for keys, turned in lines:
                pane.type(keys)
                typed += letters(keys)
                pane.wait_holding(letters(said[0]) + typed + letters("".join(said[1 : 1 + turned])), f"{turned} pages")
            screens.append(pane.rows()[said[0].count("\n") + 1 :])
        expect_rows(screens[0], screens[1], "あ and Enter: not the screen of three Enters")
        print("tmux: the pages that あ and Enter turn leave the screen of three Enters")

        # Ctrl-D on the first page runs the game to its end: down to the
        # menu's options, the screen's rows are those that an Enter at every
        # wait leaves. Each key is typed once the screen shows what the last
        # one turned, so that its echo comes where a player's would.
        options = texts["MENU_OPTIONS"].split("\n")[0]
        for size in END_OF_INPUT_SIZES:
            shown = []
            for ended in (True, False):
                pane = tmux.start(command, size)
                wanted = letters(said[0])
                pane.wait_holding(wanted, "the title screen")
                for step, keys in enumerate(run[: 1 if ended else -2], start=1):
                    pane.type(keys)
                    wanted += letters(keys + rules_cut(said[step], size[0]))
                    pane.wait_holding(wanted, f"step {step}")
                if ended:
                    pane.press("C-d")
                    status, _ = pane.wait_exit("the end, after Ctrl-D")
                    if status != 0:
                        raise AssertionError(f"{pane.name}: the game exited {status}")
                rows = pane.rows()
                last = max((at for at, row in enumerate(rows) if row and options.endswith(row)), default=-1)
                shown.append(rows[: last + 1])
            if not shown[0]:
                raise AssertionError(f"Ctrl-D at {size[0]}x{size[1]}: no menu")
            expect_rows(shown[0], shown[1], f"Ctrl-D at {size[0]}x{size[1]}: not the rows of an Enter at every wait")
            print(f"tmux: at {size[0]}x{size[1]} Ctrl-D on the first page leaves the rows of an Enter at every wait")

        # Made narrower mid-run: the next page comes in rows that fit.
        pane = tmux.start(command, size)
        wanted = letters(said[0])
        for step in range(1, 3):
            pane.type("")
            wanted += letters(said[step])
        pane.wait_holding(wanted, "before the resize")
        narrower = 40
        pane.resize((narrower, 20))
        pane.type("")
        wanted += letters(said[3])
        pane.wait_holding(wanted, "after the resize")
        # The page's rows, found from the bottom; none of them may have wrapped.
        plain, joined = pane.rows(), pane.rows(joined=True)
        count = 0
        while count < len(plain) and letters("".join(plain[len(plain) - count :])) != letters(said[3]):
            count += 1
        if count == len(plain) or plain[-count:] != joined[-count:]:
            raise AssertionError("resized: the page after it wrapped\n--- screen ---\n" + "\n".join(plain))
        print(f"tmux: made {narrower} columns wide mid-run, the next page fits")

        # "3 " and Enter: the closing waits take the space and the line end.
        pane = tmux.start(command, size)
        for keys in run[:-2] + ["3 "]:
            pane.type(keys)
        status, screen = pane.wait_exit("the end, after \"3 \"")
        if status != 0 or not EXITED_AT.match(screen[-1]):
            raise AssertionError(f"the game exited {status}, or the prompt does not start its own row\n"
                                 "--- screen ---\n" + "\n".join(screen))
        print("tmux: after \"3 \" and Enter the prompt starts a row of its own")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except AssertionError as fault:
        print(f"tmux: {fault}", file=sys.stderr)
        sys.exit(1)
