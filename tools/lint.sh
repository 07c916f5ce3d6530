#!/usr/bin/env bash
# Static checks of the game's sources: clang-format, clang-tidy, cppcheck.
# Usage: tools/lint.sh (from anywhere; builds a compile database in build-lint)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sources=$(git ls-files 'src/*.cpp')

echo "clang-format: checking the tree"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

echo "clang-tidy: checking the game's sources"
cmake -S . -B build-lint -DBUILD_TESTING=OFF >/dev/null
# Clang reads the UTF-8 sources as they are; only GCC can be told to store the
# literals as Shift_JIS, and clang would refuse that option.
sed -e 's/ -fexec-charset=CP932//g' -e 's/ -finput-charset=UTF-8//g' \
  build-lint/compile_commands.json >build-lint/compile_commands.tidy.json
mkdir -p build-lint/tidy
cp build-lint/compile_commands.tidy.json build-lint/tidy/compile_commands.json
# shellcheck disable=SC2086
clang-tidy --quiet -p build-lint/tidy $sources

echo "cppcheck: checking the game's sources"
# shellcheck disable=SC2086
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ --enable=warning,style,performance,portability \
  --inline-suppr -I src $sources
echo "lint: clean"
