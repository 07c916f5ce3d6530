#!/usr/bin/env bash
# One full run under valgrind's memcheck, typed as tests/transcripts/
# full_run.keys. Fails on any memory error or leak.
# Usage: valgrind_run.sh PROGRAM
set -euo pipefail
keys="$(dirname "$0")/transcripts/full_run.keys"
valgrind --quiet --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=all "$1" <"$keys" >/dev/null
echo "valgrind: no errors"
