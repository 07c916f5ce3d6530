#!/usr/bin/env bash
# One full run under valgrind's memcheck: Enter at every wait, 3, Enter.
# Fails on any memory error or leak.
# Usage: valgrind_run.sh PROGRAM
set -euo pipefail
{ printf '\n%.0s' {1..16}; printf '3\n\n'; } |
  valgrind --quiet --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=all "$1" >/dev/null
echo "valgrind: no errors"
