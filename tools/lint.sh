#!/usr/bin/env bash
# Static checks of the tree: the C++ with clang-format, clang-tidy and
# cppcheck; every shell script with shellcheck, every Python file with
# pyflakes, every JavaScript file with node --check. Needs the build and lint
# groups of .ci/packages.
# Usage: tools/lint.sh (from anywhere; builds a compile database in build-lint)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/packages.sh --need lint build lint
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

# The scripts, each by its name or, failing that, by its first line.
shell=() python=() javascript=()
# shellcheck disable=SC2016 # the $ belong to awk
while IFS=$'\t' read -r kind file; do
  case $kind in
    shell) shell+=("$file") ;;
    python) python+=("$file") ;;
    javascript) javascript+=("$file") ;;
  esac
done < <(git ls-files -z | xargs -0 awk '
  FNR == 1 {
    if (FILENAME ~ /(^|\/)node_modules\//) kind = ""
    else if (FILENAME ~ /\.sh$/ || $0 ~ /^#!.*[\/ ](ba|da)?sh([ \t]|$)/) kind = "shell"
    else if (FILENAME ~ /\.py$/ || $0 ~ /^#!.*[\/ ]python[0-9.]*([ \t]|$)/) kind = "python"
    else if (FILENAME ~ /\.m?js$/) kind = "javascript"
    else kind = ""
    if (kind != "") print kind "\t" FILENAME
    nextfile
  }')

echo "shellcheck: checking ${#shell[@]} shell scripts"
shellcheck "${shell[@]}"

echo "pyflakes: checking ${#python[@]} Python files"
pyflakes3 "${python[@]}"

echo "node --check: checking ${#javascript[@]} JavaScript files"
for file in "${javascript[@]}"; do node --check "$file"; done
echo "lint: clean"
