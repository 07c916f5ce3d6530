#!/usr/bin/env bash
# Static checks of the game's sources: clang-format, clang-tidy, cppcheck.
# Usage: tools/lint.sh (from anywhere; builds a compile database in build-lint)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The Windows and web platforms are checked by their own builds.
sources=$(git ls-files 'src/*.cpp' | grep -v -e platform_windows -e platform_web)

echo "clang-format: checking the tree"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

echo "clang-tidy: checking the game's sources"
cmake -S . -B build-lint -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null
# The generated texts must exist for the sources that include them.
cmake --build build-lint --target varneshika_texts >/dev/null
# shellcheck disable=SC2086
clang-tidy --quiet -p build-lint $sources

echo "cppcheck: checking the game's sources"
# shellcheck disable=SC2086
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ --enable=warning,style,performance,portability \
  --inline-suppr -I src -I build-lint/generated $sources
echo "lint: clean"
