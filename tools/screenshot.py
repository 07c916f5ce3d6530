#!/usr/bin/env python3
"""Makes the README's pictures of the game as a player on a UTF-8 terminal
sees it: xterm under Xvfb with a Japanese font, the game in tmux inside it
(through tests/tmux_driver.py, so that this script can type, and wait until
the screen shows what each step must), each screen captured with ImageMagick.
Needs the pictures group of .ci/packages.

    tools/screenshot.py GAME TEXTS_JSON [OUTPUT_DIR]   (TEXTS_JSON: the build's; default docs/)
"""

import os
import select
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))

from tmux_driver import STEP_BOUND, Tmux, built_texts, letters, said_by_step, standard_run

# Nothing tells when xterm has painted what tmux sent it: the pictures are
# taken this long after the screen shows what they must.
PAINTED = 0.5


def start_display():
    """Xvfb on a display of its choosing, once it takes connections."""
    ready, told = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(told), "-screen", "0", "1000x760x24", "-nolisten", "tcp"],
                              pass_fds=(told,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(told)
    number = b""
    while not number.endswith(b"\n"):
        if not select.select([ready], [], [], STEP_BOUND)[0]:
            server.kill()
            sys.exit("screenshot: Xvfb did not start")
        more = os.read(ready, 16)
        if not more:
            sys.exit("screenshot: Xvfb did not start")
        number += more
    os.close(ready)
    return server, ":" + number.decode().strip()


def main(arguments):
    if len(arguments) not in (2, 3):
        sys.exit(__doc__)
    subprocess.run([os.path.join(ROOT, "tools", "packages.sh"), "--need", "screenshot", "pictures"], check=True)
    game = os.path.realpath(arguments[0])
    said = said_by_step(built_texts(arguments[1])["texts"])
    out = arguments[2] if len(arguments) == 3 else os.path.join(ROOT, "docs")
    os.makedirs(out, exist_ok=True)
    server, display = start_display()
    environment = dict(os.environ, DISPLAY=display, LANG="C.UTF-8")
    window = None
    try:
        with Tmux() as tmux:

            def open_window(size):
                """The game in a terminal window of `size`, in tmux, the last
                window closed. The game's exit leaves its screen as it was."""
                nonlocal window
                if window is not None:
                    window.kill()
                pane = tmux.start([game], size, marked=False)
                tmux.tmux("set", "-g", "status", "off")
                window = subprocess.Popen(
                    ["xterm", "-geometry", f"{size[0]}x{size[1]}+0+0", "-fa", "VL Gothic", "-fs", "13", "-bg",
                     "#1d1f21", "-fg", "#e0e0e0", "-e", "tmux", "-u", "-L", tmux.socket, "attach", "-t", pane.name],
                    env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                # A terminal's client has a tty, the driver's control client none.
                ttys = ("list-clients", "-t", pane.name, "-F", "#{client_tty}")
                pane.wait(lambda _: tmux.tmux(*ttys).stdout.split(), "xterm's tmux attached")
                return pane

            def shot(name):
                time.sleep(PAINTED)
                # The root window holds only the xterm on black: trim the black away.
                picture = subprocess.run(["import", "-window", "root", "png:-"], env=environment, check=True,
                                         stdout=subprocess.PIPE).stdout
                subprocess.run(["convert", "-", "-trim", "+repage", os.path.join(out, name + ".png")],
                               input=picture, check=True)

            # At 80 columns, the size most terminal windows open at: the title
            # screen, then the standard run, each line of its keys typed once
            # the screen shows what the last one turned, to the menu (its
            # option line in two rows), the answer and the end notice, and the
            # echo of the last Enter.
            pane = open_window((80, 34))
            wanted = letters(said[0])
            pane.wait_holding(wanted, "the title screen")
            shot("title")
            *steps, last = standard_run()
            for step, keys in enumerate(steps, 1):
                pane.type(keys)
                wanted += letters(keys + said[step])
                pane.wait_holding(wanted, f"step {step}")
            pane.type(last)
            pane.wait(lambda _: pane.cursor()[0] == 0, "the last Enter's echo")
            shot("menu")
            # At 60 columns: the first page, its lines broken where Japanese allows.
            pane = open_window((60, 24))
            pane.wait_holding(letters(said[0]), "the title screen")
            pane.type("")
            pane.wait_holding(letters(said[0] + said[1]), "the first page")
            shot("page-60")
    finally:
        if window is not None:
            window.kill()
        server.kill()
    print(f"pictures in {out}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except AssertionError as fault:
        sys.exit(f"screenshot: {fault}")
