#!/usr/bin/env bash
# Makes the release tag vVERSION on the commit that is checked out, with
# NOTES (the release notes) as its message, by the maintainer that
# packaging/maintainer names, whatever git's own settings say: signed with
# RELEASE_GPG_KEY (of GNUPGHOME) when that is given, annotated otherwise.
# tools/release.sh calls it last, with --tag.
# Usage: [RELEASE_GPG_KEY=ID] tools/release_tag.sh VERSION NOTES
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$1
notes=$2
maintainer=$(head -n 1 "$root/packaging/maintainer")
address=${maintainer##*<}
tagger=(-c "user.name=${maintainer% <*}" -c "user.email=${address%>}")
if [ -n "${RELEASE_GPG_KEY:-}" ]; then
  git -C "$root" "${tagger[@]}" tag -s -u "$RELEASE_GPG_KEY" -F "$notes" "v$version"
else
  git -C "$root" "${tagger[@]}" tag -a -F "$notes" "v$version"
fi
echo "release: tagged v$version by $maintainer$([ -z "${RELEASE_GPG_KEY:-}" ] || echo ", signed with $RELEASE_GPG_KEY")"
