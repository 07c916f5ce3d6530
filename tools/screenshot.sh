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
socket="varneshika-shot-$$"
tmux_() { tmux -u -L "$socket" -f /dev/null "$@"; }

Xvfb "$display" -screen 0 1000x760x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'tmux_ kill-server 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || { echo "screenshot: Xvfb did not start on $display"; exit 1; }

tmux_ new-session -d -s game -x 92 -y 34 "env LANG=C.UTF-8 '$game'; sleep 60"
tmux_ set -g status off
LANG=C.UTF-8 xterm -geometry 92x34+0+0 -fa 'VL Gothic' -fs 13 -bg '#1d1f21' -fg '#e0e0e0' \
  -e tmux -u -L "$socket" attach -t game >/dev/null 2>&1 &

shot() { # NAME TEXT: waits for TEXT on the screen, then captures the window
  local _
  for _ in $(seq 200); do
    tmux_ capture-pane -p -t game | grep -qF -- "$2" && break
    sleep 0.05
  done
  tmux_ capture-pane -p -t game | grep -qF -- "$2" || { echo "screenshot: the screen never showed: $2"; exit 1; }
  sleep 0.5
  # The root window holds only the xterm on black: trim the black away.
  import -window root png:- | convert - -trim +repage "$out/$1.png"
}

shot title 'PUSH　ANY KEY & ENTER.'
# The standard run, each line of its keys typed, then Enter.
while IFS= read -r line; do
  [ -z "$line" ] || tmux_ send-keys -t game -l "$line"
  tmux_ send-keys -t game Enter
  sleep 0.05
done <"$keys"
shot menu '体験版0.20は以上となります。'
echo "pictures in $out"
