#!/usr/bin/env bash
# Fuzzes the game's whole input with AFL++ for the given number of seconds
# (default 120) and fails when the fuzzer saved any crash or hang.
# Usage: tests/fuzz/run.sh [SECONDS]
set -euo pipefail
seconds=${1:-120}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
findings="$build/findings"

# The game's own libraries, built with AFL++'s LLVM instrumentation, and the
# run sequence renamed so that the target can look at what it wrote.
export AFL_QUIET=1
cmake -S "$root" -B "$build/game" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=afl-clang-fast++ >/dev/null
cmake --build "$build/game" --target varneshika_core varneshika_platform -j >/dev/null
afl-clang-fast++ -std=c++20 -O2 -g -I "$root/src" -I "$build/game/generated" \
  "$root/tests/fuzz/trial.cpp" "$root/tests/fuzz/fuzz_main.cpp" \
  "$build/game/libvarneshika_core.a" "$build/game/libvarneshika_platform.a" "$build/game/libvarneshika_texts.a" \
  -o "$build/varneshika_fuzz"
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
