#!/usr/bin/env bash
# Plays the game in a real terminal (tmux) with a UTF-8 locale and reads the
# screen: the player must see Japanese, not Shift_JIS bytes.
# Usage: tmux_play.sh COMMAND...   (the game, or for example: wine game.exe)
set -euo pipefail
keys="$(dirname "$0")/transcripts/full_run.keys"
command=$(printf '%q ' "$@")
socket="varneshika-test-$$"
tmux_() { tmux -u -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true' EXIT

# Waits until the screen shows the text, or fails after thirty seconds.
expect_screen() {
  local screen
  for _ in $(seq 600); do
    screen=$(tmux_ capture-pane -p -t game 2>/dev/null || true)
    if grep -qF -- "$1" <<<"$screen"; then return 0; fi
    sleep 0.05
  done
  printf 'screen never showed: %s\n--- screen ---\n%s\n' "$1" "$screen" >&2
  exit 1
}

tmux_ new-session -d -s game -x 120 -y 200 "env LANG=C.UTF-8 LC_ALL= LC_CTYPE= $command; sleep 30"
expect_screen 'ヴァルネシカ。'
expect_screen 'PUSH　ANY KEY & ENTER.'
# The standard run, each line of its keys typed, then Enter.
while IFS= read -r line; do
  [ -z "$line" ] || tmux_ send-keys -t game -l "$line"
  tmux_ send-keys -t game Enter
done <"$keys"
expect_screen '1.探検に行かせる　2.移動　3.休む　4.合成　5.ステータス　6.エッチする　7.あきらめる'
expect_screen '今日は休むことにした。'
expect_screen '体験版0.20は以上となります。'
echo "tmux: the game reads as Japanese on a UTF-8 terminal"
