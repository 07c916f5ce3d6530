#!/usr/bin/env bash
# Builds the stand-in project on one of its text files and passes only if the
# build stops, saying what it must: the file, its line, the text and the fault.
# Usage: stops_build.sh CMAKE SOURCE_DIR BUILD_DIR GAME_SOURCE_DIR TEXT_FILE MESSAGE
set -uo pipefail
cmake=$1 source=$2 build=$3 game=$4 file=$5 expected=$6
rm -rf "$build"
"$cmake" -S "$source" -B "$build" -DGAME_SOURCE_DIR="$game" -DTEXT_FILE="$file" >/dev/null ||
  { echo "configuring failed"; exit 1; }
if output=$("$cmake" --build "$build" 2>&1); then
  echo "the build went through; it should have stopped:"
  echo "$output"
  exit 1
fi
if ! grep -qF -- "$expected" <<<"$output"; then
  printf 'the build stopped without saying\n  %s\n--- output ---\n%s\n' "$expected" "$output"
  exit 1
fi
echo "the build stops at $file: $expected"
