#!/usr/bin/env bash
# Reads .ci/packages, the one list of what a machine needs, grouped by job.
#   tools/packages.sh GROUP...          the groups' packages, on one line
#   tools/packages.sh --all             every group's packages
#   tools/packages.sh --missing GROUP...
#                                       those that no installed package is or
#                                       provides (nothing without dpkg)
#   tools/packages.sh --need WHO GROUP...
#                                       fails, naming what is missing and how
#                                       to install it, when any is
#   tools/packages.sh --architectures GROUP...
#                                       the foreign architectures that they
#                                       name (PACKAGE:ARCH)
#   tools/packages.sh --need-node WHO   fails, saying so, when node is older
# GROUP may be --all in every form.
set -euo pipefail
# (A failure inside $(...) fails the command that uses it.)
shopt -s inherit_errexit
here=$(cd "$(dirname "$0")" && pwd)
list="$here/../.ci/packages"

# The packages of the named groups, one a line, each once, in the list's order.
packages() {
  awk -v wanted="$*" '
    BEGIN { n = split(wanted, w, " "); for (i = 1; i <= n; i++) if (w[i] == "--all") all = 1; else want[w[i]] = 1 }
    /^[ \t]*(#|$)/ { next }
    {
      group = $1
      sub(/:$/, "", group)
      known[group] = 1
      if (!all && !(group in want)) next
      for (i = 2; i <= NF; i++) if (!($i in seen)) { seen[$i] = 1; print $i }
    }
    END {
      for (g in want) if (!(g in known)) { print "packages: no group \"" g "\" in .ci/packages" > "/dev/stderr"; bad = 1 }
      exit bad
    }' "$list"
}

# Installed packages and what they provide, one name a line (PACKAGE:ARCH for
# an installed package of another architecture than dpkg's own).
installed() {
  local native
  native=$(dpkg --print-architecture)
  dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Architecture}|${Provides}\n' |
    awk -F'|' -v native="$native" '
      $1 !~ /^ii/ { next }
      {
        print $2 ":" $3
        if ($3 == native || $3 == "all") print $2
        n = split($4, provided, /, */)
        for (i = 1; i <= n; i++) { name = provided[i]; sub(/ .*/, "", name); if (name != "") print name }
      }'
}

missing() {
  local wanted
  wanted=$(packages "$@")
  command -v dpkg-query >/dev/null || return 0
  grep -vxF -f <(installed) <<<"$wanted" || true
}

node_least() {
  local least
  least=$(sed -n 's/^# *Node\.js: *\([0-9][0-9]*\) or later.*/\1/p' "$list")
  [ -n "$least" ] || { echo "packages: .ci/packages names no least version of Node.js" >&2; exit 1; }
  echo "$least"
}

case ${1:-} in
  --missing)
    shift
    missing "$@" | paste -sd' ' -
    ;;
  --need)
    who=$2
    shift 2
    lacking=$(missing "$@" | paste -sd' ' -)
    if [ -n "$lacking" ]; then
      echo "$who: this machine lacks the packages $lacking"
      echo "$who: install them with: apt-get install \$(tools/packages.sh $*)"
      exit 1
    fi
    ;;
  --architectures)
    shift
    named=$(packages "$@")
    native=$(dpkg --print-architecture 2>/dev/null || true)
    sed -n 's/^[^:]*:\(.*\)/\1/p' <<<"$named" | { grep -vxF -e "$native" || true; } | sort -u | paste -sd' ' -
    ;;
  --need-node)
    who=$2
    least=$(node_least)
    if ! command -v node >/dev/null; then
      echo "$who: needs Node.js $least or later, and this machine has no node"
      exit 1
    fi
    major=$(node -p 'process.versions.node.split(".")[0]')
    if ((major < least)); then
      echo "$who: needs Node.js $least or later; this machine has $(node --version)"
      exit 1
    fi
    ;;
  "" | -h | --help)
    sed -n '2,/^set /{/^set /d;s/^# \{0,1\}//p}' "$0"
    exit 2
    ;;
  *)
    packages "$@" | paste -sd' ' -
    ;;
esac
