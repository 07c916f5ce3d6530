#!/usr/bin/env bash
# Builds the stand-in project and passes only if the build stops, naming the
# text file, its line, the text and the character.
# Usage: stops_build.sh CMAKE SOURCE_DIR BUILD_DIR GAME_SOURCE_DIR
set -uo pipefail
cmake=$1 source=$2 build=$3 game=$4
rm -rf "$build"
"$cmake" -S "$source" -B "$build" -DGAME_SOURCE_DIR="$game" >/dev/null || { echo "configuring failed"; exit 1; }
if output=$("$cmake" --build "$build" 2>&1); then
  echo "the build went through; it should have stopped:"
  echo "$output"
  exit 1
fi
expected="moon.texts:3: error: TITLE: U+1F319 '🌙' has no Shift_JIS (code page 932) form"
if ! grep -qF -- "$expected" <<<"$output"; then
  printf 'the build stopped without saying\n  %s\n--- output ---\n%s\n' "$expected" "$output"
  exit 1
fi
echo "the build stops at the moon: $expected"
