#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it, plays one
# scripted run of the installed game, checks its man page, and removes it.
# Runs as root (dpkg -i). Needs the build and package groups of .ci/packages.
# Usage: tools/package_check.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/packages.sh" --need package_check build package
build="$root/build-pkg"
rm -rf "$build"
cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j >/dev/null
stage="$build/stage"
DESTDIR="$stage" cmake --install "$build" >/dev/null
for file in usr/games/varneshika usr/share/man/man6/varneshika.6.gz usr/share/doc/varneshika/copyright; do
  [ -f "$stage/$file" ] || { echo "cmake --install with DESTDIR: $file is missing"; exit 1; }
done
echo "cmake --install: honours DESTDIR and the prefix"
cmake --build "$build" --target deb >/dev/null
deb=$(ls "$build"/varneshika_*.deb)
echo "package: $(basename "$deb")"

lintian --fail-on error,warning --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || { echo "lintian: errors or warnings"; exit 1; }
echo "lintian: clean"

dpkg -i "$deb" >/dev/null
trap 'dpkg -r varneshika >/dev/null 2>&1 || true' EXIT
# The standard run, every byte as its transcript pins it (after the
# transcript's first line, and but its own last line break).
transcripts="$root/tests/transcripts"
/usr/games/varneshika <"$transcripts/full_run.keys" | iconv -f CP932 -t UTF-8 |
  cmp -s - <(tail -n +2 "$transcripts/full_run.txt" | head -c -1) ||
  { echo "the installed game does not play as tests/transcripts/full_run.txt says"; exit 1; }
echo "installed game: plays the standard run to the letter of its transcript"
man -w varneshika >/dev/null
MANWIDTH=80 man varneshika 2>/dev/null | grep 'trial edition' >/dev/null
echo "man varneshika: found"
dpkg -r varneshika >/dev/null
[ ! -e /usr/games/varneshika ] || { echo "removal left the game behind"; exit 1; }
trap - EXIT
echo "package: installed, played and removed"
