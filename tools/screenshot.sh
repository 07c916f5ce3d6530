#!/usr/bin/env bash
# Makes the README's pictures of the game as a player on a UTF-8 terminal
# sees it: xterm under Xvfb with a Japanese font, the game in tmux inside it
# (so that this script can type), each screen captured with ImageMagick.
# Needs the pictures group of .ci/packages.
# Usage: tools/screenshot.sh GAME [OUTPUT_DIR]   (default docs/)
set -euo pipefail
"$(dirname "$0")/packages.sh" --need screenshot pictures
game=$(realpath "$1")
out=${2:-"$(dirname "$0")/../docs"}
keys="$(dirname "$0")/../tests/transcripts/full_run.keys"
mkdir -p "$out"
display=:$((90 + RANDOM % 9))
socket=""
tmux_() { tmux -u -L "$socket" -f /dev/null "$@"; }

Xvfb "$display" -screen 0 1000x760x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sockets=()
finish() {
  local each
  for each in "${sockets[@]}"; do tmux -L "$each" kill-server 2>/dev/null || true; done
  kill "$xvfb" 2>/dev/null || true
}
trap finish EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || { echo "screenshot: Xvfb did not start on $display"; exit 1; }

# open COLUMNS ROWS: the game in a terminal window of that size, in tmux.
open() {
  [ -z "$socket" ] || tmux_ kill-server 2>/dev/null || true
  [ -z "${window:-}" ] || kill "$window" 2>/dev/null || true
  socket="varneshika-shot-$$-$1"
  sockets+=("$socket")
  tmux_ new-session -d -s game -x "$1" -y "$2" "env LANG=C.UTF-8 '$game'; sleep 60"
  tmux_ set -g status off
  LANG=C.UTF-8 xterm -geometry "$1x$2+0+0" -fa 'VL Gothic' -fs 13 -bg '#1d1f21' -fg '#e0e0e0' \
    -e tmux -u -L "$socket" attach -t game >/dev/null 2>&1 &
  window=$!
}

appears() { # TEXT: waits for TEXT on the screen
  local _
  for _ in $(seq 200); do
    tmux_ capture-pane -p -t game | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "screenshot: the screen never showed: $1"
  exit 1
}

shot() { # NAME TEXT: waits for TEXT on the screen, then captures the window
  appears "$2"
  sleep 0.5
  # The root window holds only the xterm on black: trim the black away.
  import -window root png:- | convert - -trim +repage "$out/$1.png"
}

# At 80 columns, the size most terminal windows open at: the title screen,
# then the standard run, each line of its keys typed and then Enter, to the
# menu (its option line in two rows), the answer and the end notice.
open 80 34
shot title 'PUSH　ANY KEY & ENTER.'
while IFS= read -r line; do
  [ -z "$line" ] || tmux_ send-keys -t game -l "$line"
  tmux_ send-keys -t game Enter
  sleep 0.05
done <"$keys"
shot menu '体験版0.20は以上となります。'
# At 60 columns: the first page, its lines broken where Japanese allows.
open 60 24
appears 'PUSH　ANY KEY & ENTER.'
tmux_ send-keys -t game Enter
shot page-60 '獣が死に絶えた。'
echo "pictures in $out"
