#!/usr/bin/env bash
# Fuzzes the game's whole input with AFL++ for the given number of seconds
# (default 120) and fails when the fuzzer saved any crash or hang.
#
# The logic is built with AFL++'s LLVM instrumentation; the texts, which only
# GCC can turn into Shift_JIS, come from the ordinary GCC build: they are data,
# with no code to instrument.
# Usage: tests/fuzz/run.sh [SECONDS]
set -euo pipefail
seconds=${1:-120}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
findings="$build/findings"

cmake -S "$root" -B "$build/texts" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build/texts" --target varneshika_texts -j >/dev/null
AFL_QUIET=1 afl-clang-fast++ -std=c++20 -O2 -g -I "$root/src" \
  "$root/src/console/console.cpp" "$root/src/menu/menu.cpp" \
  "$root/tests/fuzz/trial.cpp" "$root/tests/fuzz/fuzz_main.cpp" \
  "$build/texts/libvarneshika_texts.a" -o "$build/varneshika_fuzz"
rm -rf "$findings"

export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1 AFL_NO_AFFINITY=1
afl-fuzz -V "$seconds" -t 1000 -m none \
  -i "$root/tests/fuzz/seeds" -x "$root/tests/fuzz/dictionary.txt" -o "$findings" \
  -- "$build/varneshika_fuzz" </dev/null >"$build/afl.log" 2>&1 || { tail -30 "$build/afl.log"; exit 1; }

stats="$findings/default/fuzzer_stats"
value() { awk -F' *: *' -v k="$1" '$1 == k { print $2 }' "$stats"; }
printf 'fuzz: %s s, %s executions, %s paths, %s crashes, %s hangs\n' \
  "$(value run_time)" "$(value execs_done)" "$(value corpus_count)" "$(value saved_crashes)" "$(value saved_hangs)"
[ "$(value saved_crashes)" = 0 ] && [ "$(value saved_hangs)" = 0 ]
