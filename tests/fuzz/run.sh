#!/usr/bin/env bash
# Fuzzes the game's whole input with AFL++ for the given number of seconds
# (default 120) and fails when the fuzzer saved any crash or hang.
# Usage: tests/fuzz/run.sh [SECONDS]
set -euo pipefail
seconds=${1:-120}
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/packages.sh" --need fuzz build fuzz
build="$root/build-fuzz"
findings="$build/findings"

# The fuzz target, built with AFL++'s LLVM instrumentation.
export AFL_QUIET=1
cmake -S "$root" -B "$build/game" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=afl-clang-fast++ -DVARNESHIKA_FUZZ=ON >/dev/null
cmake --build "$build/game" --target varneshika_fuzz -j >/dev/null
rm -rf "$findings" "$build/seeds"
# The seeds, and the standard run.
cp -r "$root/tests/fuzz/seeds" "$build/seeds"
cp "$root/tests/transcripts/full_run.keys" "$build/seeds/full_run"

export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1 AFL_NO_AFFINITY=1
afl-fuzz -V "$seconds" -t 1000 -m none \
  -i "$build/seeds" -x "$root/tests/fuzz/dictionary.txt" -o "$findings" \
  -- "$build/game/varneshika_fuzz" </dev/null >"$build/afl.log" 2>&1 || { tail -30 "$build/afl.log"; exit 1; }

stats="$findings/default/fuzzer_stats"
value() { awk -F' *: *' -v k="$1" '$1 == k { print $2 }' "$stats"; }
printf 'fuzz: %s s, %s executions, %s paths, %s crashes, %s hangs\n' \
  "$(value run_time)" "$(value execs_done)" "$(value corpus_count)" "$(value saved_crashes)" "$(value saved_hangs)"
[ "$(value saved_crashes)" = 0 ] && [ "$(value saved_hangs)" = 0 ]
