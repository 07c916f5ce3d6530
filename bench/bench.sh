#!/usr/bin/env bash
# Measures one scripted run of the game (the standard run, typed from
# tests/transcripts/full_run.keys) beside the baseline, the least any program
# can do for the same run, and the same run on a UTF-8 terminal beside the run
# on a pipe, and prints the figures with their goals. Fails only on facts that
# do not depend on the machine: a heap allocation, more than one write per
# text, or a text converter linked into the game; and when a run or a wait
# takes longer than its bound, saying which.
# Usage: bench/bench.sh GAME BASELINE TEXTS_JSON   (CXX: the compiler, for
# the system's own number of the read call)
set -euo pipefail
# (A failure inside $(...) fails the command that uses it.)
shopt -s inherit_errexit
# Every run gets the environment that the terminal runs get, so that what
# the figures compare is the programs' own work: the C library's start reads
# the whole environment.
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE
game=$1
baseline=$2
texts_json=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

script="$(dirname "$0")/../tests/transcripts/full_run.keys"
terminal="$(dirname "$0")/on_terminal.py"
"$(dirname "$0")/../tools/packages.sh" --need bench bench
# The number of texts the standard run writes, at most one write each (the
# menu's question and options may go in one): every page, these around them,
# and the answer to the one action it chooses.
texts=$(python3 - "$texts_json" <<'COUNT'
import json, sys
texts = json.load(open(sys.argv[1]))["texts"]
around = ["TITLE_SCREEN", "SEPARATOR_LINE", "MENU_HEADLINE", "MENU_OPTIONS", "END_NOTICE"]
assert all(name in texts for name in around)
print(len(texts["PROLOGUE_PAGES"]) + len(around) + 1)
COUNT
)
# What /proc/PID/syscall starts with while the program sleeps in read(0, ...).
read_call=$(printf '#include <sys/syscall.h>\nSYS_read\n' | "${CXX:-c++}" -E -P -x c++ - | tail -n 1)
asleep_in_read="$read_call 0x0 "
runs=7
# The goal for a run on a terminal: at most this many times the instructions
# of the same run on a pipe.
terminal_goal=1.10
# Every run and every wait below fails, saying what it waited for, after this
# many seconds: a whole run under valgrind takes a few.
bound=60

# await WHAT COMMAND...: runs COMMAND every 10 ms until it succeeds, or fails
# saying that WHAT never came.
await() {
  local what=$1 deadline=$((SECONDS + bound))
  shift
  until "$@"; do
    if ((SECONDS >= deadline)); then
      echo "bench: $what: not within $bound s" >&2
      return 1
    fi
    sleep 0.01
  done
}

# bounded COMMAND...: runs COMMAND, and stops it after the bound.
bounded() {
  local status=0
  timeout "$bound" "$@" || status=$?
  if ((status == 124)); then echo "bench: $*: not done within $bound s" >&2; fi
  return "$status"
}

# Runs a command with the script as its input, all in one environment:
# "on pipe COMMAND..." on pipes, "on terminal COMMAND..." on a UTF-8
# pseudo-terminal that tells no width, "on 80 COMMAND..." on one 80 columns
# wide, the size most terminal windows open at, where the menu's option line
# and one page are laid out in rows, and "on 40 COMMAND..." on one 40 columns
# wide, a phone's, where most pages are.
on() {
  local where=$1
  shift
  case $where in
    pipe) python3 "$terminal" --within "$bound" --pipe "$@" ;;
    terminal) python3 "$terminal" --within "$bound" "$@" ;;
    80 | 40) python3 "$terminal" --within "$bound" --columns "$where" "$@" ;;
  esac <"$script"
}

# Each measure: WHERE PROGRAM.
instructions() {
  on "$1" valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$work/report" "$2" >/dev/null
  awk '/Collected :/ { print $NF }' "$work/report"
}

allocations() {
  on "$1" valgrind --tool=memcheck --log-file="$work/report" "$2" >/dev/null
  awk '/total heap usage:/ { for (i = 1; i <= NF; i++) if ($i == "allocs,") print $(i - 1) }' "$work/report"
}

writes() {
  on "$1" strace -e trace=write -o "$work/trace" "$2" >/dev/null
  grep -c '^write(1,' "$work/trace"
}

# Whether PID sleeps in read(0, ...).
# shellcheck disable=SC2317 # called through await
asleep() {
  local call
  call=$(cat "/proc/$1/syscall" 2>/dev/null) || return 1
  [[ $call == "$asleep_in_read"* ]]
}
# Whether PID, a child of this shell, has exited (gone, or a zombie until
# the shell reaps it).
# shellcheck disable=SC2317 # called through await
exited() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  [[ ${stat##*) } == Z* ]]
}
# Whether the file has SIZE bytes and PID sleeps in read(0, ...).
# shellcheck disable=SC2317 # called through await
written_and_asleep() { [[ $(stat -c %s "$1") == "$2" ]] && asleep "$3"; }

# Peak resident memory (VmHWM) in KiB, read while the program waits for the
# last Enter: at exit the kernel's figure would also count this shell.
peak_once() {
  local fifo="$work/fifo" out="$work/out" pid hwm
  rm -f "$fifo"
  mkfifo "$fifo"
  "$1" <"$fifo" >"$out" &
  pid=$!
  # (Opened for reading too, so that the open never waits for the program's.)
  exec 7<>"$fifo"
  head -c -1 "$script" >&7
  # Done when the whole output but nothing of the last Enter is there, and
  # the program sleeps in read(0).
  await "$1 to write its whole run and wait for the last Enter" written_and_asleep "$out" "$expected_size" "$pid" ||
    { kill "$pid"; exit 1; }
  hwm=$(awk '/VmHWM:/ { print $2 }' "/proc/$pid/status")
  printf '\n' >&7
  exec 7>&-
  await "$1 to exit after the last Enter" exited "$pid" || { kill "$pid"; exit 1; }
  wait "$pid"
  echo "$hwm"
}

peak_median() {
  local values=()
  for _ in $(seq "$runs"); do values+=("$(peak_once "$1")"); done
  printf '%s\n' "${values[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

# CPU time (ns) spent in one second of waiting at the title screen.
waiting_cpu() {
  local fifo="$work/idle" pid before after
  rm -f "$fifo"
  mkfifo "$fifo"
  "$1" <"$fifo" >/dev/null &
  pid=$!
  exec 8<>"$fifo"
  await "$1 to wait at the title screen" asleep "$pid" || { kill "$pid"; exit 1; }
  before=$(awk '{ print $1 }' "/proc/$pid/schedstat")
  sleep 1
  after=$(awk '{ print $1 }' "/proc/$pid/schedstat")
  exec 8>&-
  await "$1 to exit at the end of its input" exited "$pid" || { kill "$pid"; exit 1; }
  # (How a run cut short at the title ends does not matter here.)
  wait "$pid" || true
  echo $((after - before))
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

bounded "$baseline" <"$script" >"$work/baseline.out" ||
  { echo "bench: the baseline cannot do the run of $script"; exit 1; }
expected_size=$(stat -c %s "$work/baseline.out")
# (One measure a line: a failure in any stops the bench.)
gi=$(instructions pipe "$game")
bi=$(instructions pipe "$baseline")
ga=$(allocations pipe "$game")
ba=$(allocations pipe "$baseline")
gp=$(peak_median "$game")
bp=$(peak_median "$baseline")
gw=$(writes pipe "$game")
bw=$(writes pipe "$baseline")
ti=$(instructions terminal "$game")
ta=$(allocations terminal "$game")
tw=$(writes terminal "$game")
ni=$(instructions 80 "$game")
na=$(allocations 80 "$game")
nw=$(writes 80 "$game")
pi=$(instructions 40 "$game")
pa=$(allocations 40 "$game")
pw=$(writes 40 "$game")
gc=$(waiting_cpu "$game")
bc=$(waiting_cpu "$baseline")
strip -o "$work/game" "$game"
strip -o "$work/baseline" "$baseline"
gs=$(stat -c %s "$work/game") bs=$(stat -c %s "$work/baseline")
# Of the game's size, the table of which typed characters have a Shift_JIS form.
table=0
while read -r _ size _ name; do
  if [[ $name == TYPED_* ]]; then table=$((table + 16#$size)); fi
done < <(nm -S --defined-only "$game")

row() { printf '| %-34s | %12s | %12s | %7s | %-26s |\n' "$@"; }
# The tables, in Markdown; with VARNESHIKA_BENCH_DOC, also in that file's
# section (docs/benchmarks.md, through tools/bench_doc.py).
tables() {
  row "figure" "game" "baseline" "ratio" "goal"
  row "----------------------------------" "------------" "------------" "-------" "--------------------------"
  row "instructions (callgrind)" "$gi" "$bi" "$(ratio "$gi" "$bi")" "at most 1.10 x baseline"
  row "heap allocations (memcheck)" "$ga" "$ba" "" "none; at most baseline"
  row "peak resident memory, KiB (median)" "$gp" "$bp" "$(ratio "$gp" "$bp")" "at most 1.10 x baseline"
  row "write calls on stdout (strace)" "$gw" "$bw" "" "at most one per text: $texts"
  row "CPU while waiting 1 s, ns" "$gc" "$bc" "" "0"
  row "binary size, stripped, bytes" "$gs" "$bs" "$(ratio "$gs" "$bs")" "(shown)"
  row "  of which typed table, bytes" "$table" "" "" "(shown)"
  echo
  row "the game on" "UTF-8 tty" "pipe" "ratio" "goal"
  row "----------------------------------" "------------" "------------" "-------" "--------------------------"
  row "instructions (callgrind)" "$ti" "$gi" "$(ratio "$ti" "$gi")" "at most $terminal_goal x pipe"
  row "heap allocations (memcheck)" "$ta" "$ga" "" "none"
  row "write calls on stdout (strace)" "$tw" "$gw" "" "at most one per text: $texts"
  echo
  row "the game on" "80-col tty" "pipe" "ratio" "goal"
  row "----------------------------------" "------------" "------------" "-------" "--------------------------"
  row "instructions (callgrind)" "$ni" "$gi" "$(ratio "$ni" "$gi")" "at most $terminal_goal x pipe"
  row "heap allocations (memcheck)" "$na" "$ga" "" "none"
  row "write calls on stdout (strace)" "$nw" "$gw" "" "at most one per text: $texts"
  echo
  row "the game on" "40-col tty" "pipe" "ratio" "goal"
  row "----------------------------------" "------------" "------------" "-------" "--------------------------"
  row "instructions (callgrind)" "$pi" "$gi" "$(ratio "$pi" "$gi")" "(shown)"
  row "heap allocations (memcheck)" "$pa" "$ga" "" "none"
  row "write calls on stdout (strace)" "$pw" "$gw" "" "at most one per text: $texts"
}
tables | tee "$work/tables"
if [ -n "${VARNESHIKA_BENCH_DOC:-}" ]; then
  python3 "$(dirname "$0")/../tools/bench_doc.py" "$VARNESHIKA_BENCH_DOC" native <"$work/tables"
fi

failed=0
if ((ga > 0)); then echo "FAIL: the game allocated on the heap ($ga allocations)"; failed=1; fi
if ((ta > 0)); then echo "FAIL: the game allocated on the heap on a terminal ($ta allocations)"; failed=1; fi
if ((gw > texts)); then echo "FAIL: $gw writes for $texts texts"; failed=1; fi
if ((tw > texts)); then echo "FAIL: $tw writes for $texts texts on a terminal"; failed=1; fi
if ((na > 0)); then echo "FAIL: the game allocated on the heap on an 80-column terminal ($na allocations)"; failed=1; fi
if ((nw > texts)); then echo "FAIL: $nw writes for $texts texts on an 80-column terminal"; failed=1; fi
if ((pa > 0)); then echo "FAIL: the game allocated on the heap on a 40-column terminal ($pa allocations)"; failed=1; fi
if ((pw > texts)); then echo "FAIL: $pw writes for $texts texts on a 40-column terminal"; failed=1; fi
# Every form of every text is built in: the game links no text converter.
if nm -D "$game" | grep -qw -e iconv_open -e iconv; then echo "FAIL: the game links a text converter"; failed=1; fi
exit $failed
