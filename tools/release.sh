#!/usr/bin/env bash
# Makes a release: every download of the commit that is checked out, built
# from that commit alone (its git archive) and checked, into dist/:
#
#   varneshika-VERSION.tar.gz                   the source
#   varneshika_VERSION_{amd64,arm64,armhf}.deb  Debian packages
#   varneshika-VERSION-linux-{x86_64,aarch64,armhf}
#                                               static binaries, any Linux
#   varneshika-VERSION-windows-x86_64.zip       the .exe, LICENSE.txt, README.txt
#   varneshika-VERSION.html                     the web page
#   SHA256SUMS
#
# VERSION is project(VERSION) in CMakeLists.txt. Every date inside them is
# the last commit's (SOURCE_DATE_EPOCH), and nothing in them depends on the
# path, the umask or the clock: the same commit gives the same bytes with the
# same tools (Debian 12's), as .ci/run checks from two clones.
#
# Before anything reaches dist/, each is checked: lintian --pedantic on each
# package; hardening-check on each package's binary and, as far as static
# linking allows, on each static one; a whole run through a pipe of every
# binary, the foreign ones (and an s390x build, big-endian, built only for
# this) under qemu-user and the .exe under wine, byte for byte against the
# x86_64 package's, which must match tests/transcripts/full_run.txt; the
# play tests, under qemu, against the arm packages' games and the s390x
# build; and the page's browser tests.
# Usage: tools/release.sh (from anywhere, in a checkout with nothing uncommitted)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ -n "$(git status --porcelain)" ]; then
  echo "release: the tree has uncommitted changes, and a release is made from a commit"
  exit 1
fi
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
export LC_ALL=C.UTF-8 TZ=UTC
work="$root/build-release"
src="$work/source"
out="$work/dist"
rm -rf "$work" "$root/dist"
mkdir -p "$src" "$out"
git archive --format=tar HEAD | tar -x -C "$src"
jobs=$(nproc)

# configure NAME [CMAKE_ARGUMENT...]: a release build of the archived source.
configure() {
  local name=$1
  shift
  cmake -S "$src" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
}
toolchain() {
  echo "-DCMAKE_TOOLCHAIN_FILE=$src/cmake/$1.cmake"
}
# stage NAME: builds NAME and installs it, stripped, into NAME/stage.
stage() {
  cmake --build "$work/$1" -j "$jobs" >/dev/null
  cmake --install "$work/$1" --strip --prefix "$work/$1/stage" >/dev/null
}

configure package-amd64
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/package-amd64/CMakeCache.txt")
name="varneshika-$version"
echo "release: $name, dated $(date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC') (the last commit)"

echo "== the source"
git archive --format=tar --prefix="$name/" HEAD | gzip -9 -n >"$out/$name.tar.gz"

echo "== Debian packages"
configure package-arm64 "$(toolchain aarch64-linux-gnu)"
configure package-armhf "$(toolchain arm-linux-gnueabihf)"
for arch in amd64 arm64 armhf; do
  cmake --build "$work/package-$arch" -j "$jobs" --target deb >/dev/null
  cp "$work/package-$arch/varneshika_${version}_$arch.deb" "$out/"
  dpkg-deb -x "$out/varneshika_${version}_$arch.deb" "$work/unpacked-$arch"
done

echo "== static binaries"
for target in x86_64 aarch64-linux-gnu arm-linux-gnueabihf s390x-linux-gnu; do
  if [ "$target" = x86_64 ]; then
    configure "static-$target" -DVARNESHIKA_STATIC=ON
  else
    configure "static-$target" -DVARNESHIKA_STATIC=ON "$(toolchain "$target")"
  fi
done
for target in x86_64:x86_64 aarch64-linux-gnu:aarch64 arm-linux-gnueabihf:armhf; do
  stage "static-${target%%:*}"
  cp "$work/static-${target%%:*}/stage/games/varneshika" "$out/$name-linux-${target##*:}"
done
# Not a download: a big-endian build, to show that nothing depends on byte order.
stage static-s390x-linux-gnu
s390x="$work/static-s390x-linux-gnu/stage/games/varneshika"

echo "== the Windows .exe"
configure windows "$(toolchain mingw-w64)"
zip="$work/zip"
mkdir -p "$zip"
stage windows
cp "$work/windows/stage/bin/varneshika.exe" "$zip/varneshika.exe"
# Notepad reads them right: CR LF, and the README (which has Japanese in it)
# with a byte order mark.
perl -pe 's/\n/\r\n/' "$src/LICENSE" >"$zip/LICENSE.txt"
{
  printf '\xef\xbb\xbf'
  perl -pe 's/\n/\r\n/' "$src/packaging/windows-readme.txt"
} >"$zip/README.txt"
# A zip holds each file's mode and local time (hence TZ=UTC); -X leaves out
# owners and the extra time fields.
chmod 0644 "$zip"/*
touch -d "@$SOURCE_DATE_EPOCH" "$zip"/*
(cd "$zip" && zip -X -D -9 -q "$out/$name-windows-x86_64.zip" varneshika.exe README.txt LICENSE.txt)

echo "== the web page"
# (emcmake says on stderr what it runs.)
emcmake cmake -S "$src" -B "$work/web" >"$work/web-configure.log" 2>&1 ||
  { cat "$work/web-configure.log"; exit 1; }
cmake --build "$work/web" >/dev/null
cp "$work/web/varneshika.html" "$out/$name.html"

echo "== lintian"
for arch in amd64 arm64 armhf; do
  deb="$out/varneshika_${version}_$arch.deb"
  if ! report=$(lintian --fail-on error,warning --pedantic "$deb" 2>&1); then
    printf '%s\n' "$report"
    echo "lintian: $(basename "$deb") has errors or warnings"
    exit 1
  fi
  printf '%s\n' "$report" | grep -v 'running with root privileges' || true
  echo "lintian --pedantic: $(basename "$deb"): clean"
done

echo "== hardening"
# Every binary: RELRO and a stack that is not executable (hardening-check
# does not look at the stack).
elf_checks() {
  local headers stack
  headers=$(readelf -lW "$1")
  grep -q '^ *GNU_RELRO ' <<<"$headers" || { echo "hardening: $1 has no RELRO"; exit 1; }
  stack=$(awk '$1 == "GNU_STACK" { print $7 }' <<<"$headers")
  [ "$stack" = RW ] || { echo "hardening: $1 has a stack that is '$stack', not RW"; exit 1; }
}
# What hardening-check cannot find, and why (README, "How a release is made"):
# control flow marks, on any architecture, as Debian 12's C start files carry
# none; and a fortified call for these, which -v lists as unchecked. Each
# architecture's compiler calls a different few of them and inlines the rest;
# any other unchecked call stops the release.
#   read, memcpy   into the input buffer, whose size only its caller knows
#   poll, memmove, memset
#                  into objects whose size the compiler knows and has proven
#                  the call's bound against (memmove keeps the start of a
#                  character cut off between two reads; where its bound is
#                  not proven, the checked call is made)
known_unchecked=(read memcpy poll memmove memset)
for arch in amd64 arm64 armhf; do
  game="$work/unpacked-$arch/usr/games/varneshika"
  report=$(hardening-check --nofortify --nocfprotection --verbose "$game" 2>/dev/null) ||
    { printf '%s\n' "$report"; echo "hardening-check: the $arch package's game fails"; exit 1; }
  unchecked=$(printf '%s\n' "$report" | sed -n 's/^\tunprotected: //p' | sort | tr '\n' ' ')
  others=$(tr ' ' '\n' <<<"$unchecked" | grep -vx -e '' "${known_unchecked[@]/#/-e}" | tr '\n' ' ' || true)
  [ -z "$others" ] || { echo "hardening: unchecked libc calls in the $arch package: $others"; exit 1; }
  elf_checks "$game"
  echo "hardening-check: the $arch package's game: passes"
done
# A static binary has no dynamic symbols, so the stack protector (and any
# checked call) cannot be seen; one that is not static-pie is neither PIE
# nor bound at load, having nothing to bind.
for binary in "$out/$name"-linux-* "$s390x"; do
  skip=(--nostackprotector --nofortify --nocfprotection)
  kind=static-pie
  if [[ $(readelf -hW "$binary") =~ Type:\ *EXEC ]]; then
    skip+=(--nopie --nobindnow)
    kind=static
  fi
  # (objdump says on stderr that it cannot disassemble a foreign binary,
  # which hardening-check does only to look for x86's stack clash probes.)
  report=$(hardening-check "${skip[@]}" "$binary" 2>/dev/null) ||
    { printf '%s\n' "$report"; echo "hardening-check: $binary fails"; exit 1; }
  elf_checks "$binary"
  echo "hardening-check: ${binary#"$work/"} ($kind): passes as far as static linking allows"
done
dlls=$(x86_64-w64-mingw32-objdump -p "$zip/varneshika.exe")
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
  grep -qw "$flag" <<<"$dlls" || { echo "hardening: the .exe lacks $flag"; exit 1; }
done
echo "windows: the .exe has ASLR (high entropy) and DEP"

echo "== a whole run of every binary, through a pipe"
keys="$src/tests/transcripts/full_run.keys"
expected="$work/full_run.out"
"$work/unpacked-amd64/usr/games/varneshika" <"$keys" >"$expected"
# The transcript is UTF-8 after its first line, with a line break of its own at the end.
tail -n +2 "$src/tests/transcripts/full_run.txt" | head -c -1 >"$work/full_run.txt"
iconv -f CP932 -t UTF-8 "$expected" | cmp -s - "$work/full_run.txt" ||
  { echo "the amd64 package's game does not play as tests/transcripts/full_run.txt says"; exit 1; }
# plays LABEL COMMAND...: the run of COMMAND is the amd64 package's, byte for byte.
plays() {
  local label=$1
  shift
  "$@" <"$keys" | cmp -s - "$expected" || { echo "$label: its run differs from the x86_64 build's"; exit 1; }
  echo "$label: the same $(wc -c <"$expected") bytes as the x86_64 build"
}
plays "$name-linux-x86_64" "$out/$name-linux-x86_64"
plays "the arm64 package (qemu)" qemu-aarch64-static -L /usr/aarch64-linux-gnu "$work/unpacked-arm64/usr/games/varneshika"
plays "the armhf package (qemu)" qemu-arm-static -L /usr/arm-linux-gnueabihf "$work/unpacked-armhf/usr/games/varneshika"
plays "$name-linux-aarch64 (qemu)" qemu-aarch64-static "$out/$name-linux-aarch64"
plays "$name-linux-armhf (qemu)" qemu-arm-static "$out/$name-linux-armhf"
plays "s390x, big-endian (qemu)" qemu-s390x-static "$s390x"
# The .exe writes the same bytes with CR LF line ends to a pipe.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
wine wineboot >/dev/null 2>&1
wine "$zip/varneshika.exe" <"$keys" | cmp -s - <(perl -pe 's/\n/\r\n/' "$expected") ||
  { echo "the .exe (wine): its run differs from the x86_64 build's with CR LF"; exit 1; }
echo "the .exe (wine): the same bytes, with CR LF line ends"

echo "== the play tests, under qemu, against the arm packages' games and the s390x build"
# The end-to-end suite, built for this machine, drives each foreign game as
# it drives the build's own: step by step, on pipes and a pseudo-terminal.
cmake -S "$src" -B "$work/tests" >/dev/null
cmake --build "$work/tests" -j "$jobs" --target play_tests >/dev/null
for game in "aarch64-linux-gnu $work/unpacked-arm64/usr/games/varneshika" \
  "arm-linux-gnueabihf $work/unpacked-armhf/usr/games/varneshika" "s390x-linux-gnu $s390x"; do
  triple=${game%% *}
  game=${game#* }
  VARNESHIKA_TEST_GAME="qemu-${triple%%-*}-static -L /usr/$triple $game" \
    "$work/tests/tests/play_tests" --gtest_brief=1 </dev/null >"$work/play-tests.log" 2>&1 ||
    { cat "$work/play-tests.log"; echo "the play tests fail on $triple"; exit 1; }
  echo "$triple: $(grep -o '[0-9]* tests from [0-9]* test suites' "$work/play-tests.log"), all passed"
done

echo "== the page's browser tests"
ctest --test-dir "$work/web" --output-on-failure --no-tests=error >"$work/web-tests.log" ||
  { cat "$work/web-tests.log"; echo "the page: its browser tests fail"; exit 1; }
echo "the page: its browser tests pass"

(cd "$out" && sha256sum -- * >SHA256SUMS)
chmod 0644 "$out"/*
chmod 0755 "$out/$name"-linux-*
mv "$out" "$root/dist"
echo "== dist/"
(cd "$root/dist" && ls -l && cat SHA256SUMS)
