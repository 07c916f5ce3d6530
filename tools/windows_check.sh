#!/usr/bin/env bash
# Cross-builds the Windows .exe with MinGW-w64 and runs the end-to-end tests
# against it under wine, expecting the same texts with CR LF line ends, then
# plays it in a wine console under tmux.
# Needs the Linux build's tests in build/ (the README's test command).
# Usage: tools/windows_check.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
tests="$root/build/tests/play_tests"
"$root/tools/packages.sh" --need windows_check build windows
[ -x "$tests" ] || { echo "build the tests first: $tests is missing"; exit 1; }

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target varneshika -j >/dev/null
exe="$build/varneshika.exe"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }' | sort | tr '\n' ' ')
echo "windows: $(basename "$exe") needs only $dlls"
# The .exe turns UTF-8 into UTF-16 and back by its own code, never by a code page's.
if x86_64-w64-mingw32-objdump -p "$exe" | grep -qw -e MultiByteToWideChar -e WideCharToMultiByte; then
  echo "windows: the .exe converts text through a code page"
  exit 1
fi

WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all
# A wine server left running would hold the test runner's pipes open.
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
wineserver -p >/dev/null 2>&1
wine wineboot >/dev/null 2>&1

# Every suite runs against the .exe but those named Posix*, which test what
# only a POSIX build has: descriptors left non-blocking, pseudo-terminals,
# their locale and their modes (the wine console is played under tmux below),
# and the file size limit.
VARNESHIKA_TEST_GAME="wine $exe" VARNESHIKA_TEST_LINE_ENDS=crlf \
  "$tests" --gtest_filter='-Posix*' --gtest_brief=1 </dev/null
# Typing in the console, read as UTF-16 and counted in Shift_JIS bytes.
python3 -B "$root/tests/tmux_typing.py" "$root/build/generated/texts.json" wine "$exe"
# Consoles of the sizes windows open at: no row wraps, and each screen is the
# transcript's.
python3 -B "$root/tests/tmux_layout.py" --console "$root/build/generated/texts.json" wine "$exe"
echo "windows: the .exe passes under wine"
