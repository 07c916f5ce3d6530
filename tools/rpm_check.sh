#!/usr/bin/env bash
# Checks an RPM of tools/make_rpm.sh: rpmlint with the project's settings
# (packaging/rpmlint.toml), no requirement but rpm's own features (no loader,
# no library: the program is static), and an install into a scratch root
# (rpm --root, a database of its own, no dependencies asked) that puts each
# file where it belongs. With --play, the installed program (under qemu-user
# for another architecture) also plays tests/transcripts/full_run.keys to
# the letter of full_run.txt.
# Usage: tools/rpm_check.sh [--play] RPM
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
play=false
[ "$1" != --play ] || { play=true; shift; }
rpm=$(realpath "$1")
label=$(basename "$rpm")

if ! report=$(rpmlint -c "$root/packaging/rpmlint.toml" "$rpm" 2>&1); then
  printf '%s\n' "$report"
  echo "rpmlint: $label has errors or warnings"
  exit 1
fi
echo "rpmlint: $label: clean"
others=$(rpm -qp --requires "$rpm" | grep -v '^rpmlib(' || true)
[ -z "$others" ] || { echo "rpm: $label requires more than rpm's features: $others"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch" "$scratch.log"' EXIT
rpm --root "$scratch" --dbpath /var/lib/rpm --initdb
# (Debian's rpm says on stderr, each time, that it is not dpkg.)
rpm --root "$scratch" --dbpath /var/lib/rpm -i --nodeps --ignorearch --noscripts "$rpm" 2>"$scratch.log" ||
  { cat "$scratch.log"; echo "rpm: $label does not install"; exit 1; }
for file in usr/bin/varneshika usr/share/man/man6/varneshika.6.gz usr/share/licenses/varneshika/LICENSE \
  usr/share/licenses/varneshika/THIRD-PARTY-NOTICES.txt 'usr/share/metainfo/*.metainfo.xml'; do
  # (The metainfo by its pattern: its name is the game's AppStream id, set in cmake/Packaging.cmake.)
  found=$(compgen -G "$scratch/$file" || true)
  [ -f "$found" ] || { echo "rpm: $label installs no /$file"; exit 1; }
done
rpm --root "$scratch" --dbpath /var/lib/rpm -V varneshika || { echo "rpm: $label does not verify once installed"; exit 1; }
echo "rpm: $label installs into a scratch root, each file where it belongs"

if $play; then
  arch=$(rpm -qp --queryformat '%{ARCH}' "$rpm")
  launcher=()
  [ "$arch" = "$(uname -m)" ] || launcher=("qemu-$arch-static")
  # The transcript is UTF-8 after its first line, with a line break of its own at the end.
  tail -n +2 "$root/tests/transcripts/full_run.txt" | head -c -1 >"$scratch/full_run.txt"
  "${launcher[@]}" "$scratch/usr/bin/varneshika" <"$root/tests/transcripts/full_run.keys" >"$scratch/run.out"
  iconv -f CP932 -t UTF-8 "$scratch/run.out" | cmp -s - "$scratch/full_run.txt" ||
    { echo "rpm: $label's installed program does not play as tests/transcripts/full_run.txt says"; exit 1; }
  echo "rpm: $label's installed program${launcher:+ (${launcher[0]})} plays tests/transcripts/full_run.txt"
fi
