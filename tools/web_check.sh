#!/usr/bin/env bash
# Builds the web page as the README says, in build-web, runs its browser
# tests in Chromium, Firefox and WebKit (the engines side by side), and then
# its benchmark: the page's size and time to the title screen. Needs the
# build and web groups of .ci/packages, with Node.js as new as it says.
# Usage: tools/web_check.sh (from anywhere)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/packages.sh --need web_check build web
tools/packages.sh --need-node web_check
rm -rf build-web

# (set -e does not stop at a failure inside an && list, hence the exits.)
emcmake cmake -S . -B build-web && cmake --build build-web -j "$(nproc)" || exit 1
ctest --test-dir build-web --output-on-failure --no-tests=error -j "$(nproc)" || exit 1
grep -h '^web page' build-web/Testing/Temporary/LastTest.log
cmake --build build-web --target bench
