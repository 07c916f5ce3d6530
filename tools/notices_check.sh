#!/usr/bin/env bash
# Checks tools/notices.py on small link maps: the notices of what a map
# holds are written and verified; a piece that no notice covers, or a file
# that lacks a component's notice, stops it with the piece or the component.
# Usage: tools/notices_check.sh
set -euo pipefail
notices="$(cd "$(dirname "$0")" && pwd)/notices.py"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# map FILE PIECE...: a GNU ld map whose link included PIECE (ARCHIVE(MEMBER) or OBJECT).
map() {
  local file=$1 piece
  shift
  {
    echo 'Archive member included to satisfy reference by file (symbol)'
    echo
    for piece in "$@"; do
      [[ $piece != *'('* ]] || printf '%s\n                              main.o (symbol)\n' "$piece"
    done
    echo
    echo 'Memory map'
    for piece in "$@"; do
      [[ $piece == *'('* ]] || echo "LOAD $piece"
    done
    echo 'LOAD CMakeFiles/varneshika.dir/src/scenario/main.cpp.o'
  } >"$file"
}
map "$scratch/static.map" /usr/lib/x86_64-linux-musl/rcrt1.o '/usr/lib/x86_64-linux-musl/libc.a(write.o)' \
  /usr/lib/gcc/x86_64-linux-gnu/12/../../../../lib/gcc/x86_64-linux-gnu/12/crtbeginS.o
python3 "$notices" --map "$scratch/static.map" --text "$scratch/notices.txt" >/dev/null
for component in 'musl, the C library' "GCC's runtime libraries"; do
  grep -q "^$component" "$scratch/notices.txt" || { echo "notices_check: no notice for $component"; exit 1; }
done
python3 "$notices" --map "$scratch/static.map" --verify "$scratch/notices.txt" >/dev/null

# A piece of a library that no notice covers (here glibc's own libc.a).
map "$scratch/glibc.map" '/usr/lib/x86_64-linux-musl/libc.a(write.o)' '/usr/lib/x86_64-linux-gnu/libc.a(printf.o)'
if python3 "$notices" --map "$scratch/glibc.map" --text "$scratch/glibc.txt" 2>"$scratch/error"; then
  echo "notices_check: a glibc libc.a piece went through without a notice"
  exit 1
fi
grep -q '/usr/lib/x86_64-linux-gnu/libc.a' "$scratch/error" || { echo "notices_check: the error does not name the piece"; cat "$scratch/error"; exit 1; }

# A download whose notices lack one of its components.
map "$scratch/gcc.map" /usr/lib/gcc/x86_64-linux-gnu/12/crtbeginS.o
python3 "$notices" --map "$scratch/gcc.map" --text "$scratch/short.txt" >/dev/null
if python3 "$notices" --map "$scratch/static.map" --verify "$scratch/short.txt" 2>"$scratch/error"; then
  echo "notices_check: a file without musl's notice passed"
  exit 1
fi
grep -q 'musl' "$scratch/error" || { echo "notices_check: the error does not name musl"; exit 1; }
echo "notices_check: notices follow the link map, and a piece or a notice missing stops it"
