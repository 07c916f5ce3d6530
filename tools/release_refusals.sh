#!/usr/bin/env bash
# Checks that tools/release.sh refuses, before it builds anything, what must
# not be released: a minisign or an OpenPGP key that is not the one
# packaging/release-key.pub publishes, --tag with NEWS.md dating the version
# before the last commit's day, --tag with throwaway keys, and --tag when the
# tag exists. Each is tried in a scratch clone of this checkout (its tracked
# files as they are now), with throwaway keys made here. Then the tag that
# --tag makes (tools/release_tag.sh) is made there with the throwaway key:
# its tagger is packaging/maintainer's, whatever git's settings say, and its
# signature verifies.
# Usage: tools/release_refusals.sh (needs git, minisign and gpg)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
keys="$scratch/keys"
trap 'GNUPGHOME="$keys/gnupg" gpgconf --kill gpg-agent >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
mkdir -m 0700 "$keys" "$keys/gnupg"
minisign -G -W -p "$keys/minisign.pub" -s "$keys/minisign.key" >/dev/null
GNUPGHOME="$keys/gnupg" gpg --batch --quiet --passphrase '' --quick-gen-key 'throwaway <throwaway@example.org>' ed25519 sign never 2>/dev/null

# The clone, on a commit of the tree as it is (git stash create changes
# nothing here; --shared lets the clone read that commit).
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
revision=$(git -C "$root" stash create)
clone="$scratch/clone"
git clone -q --shared --no-checkout "$root" "$clone"
git -C "$clone" checkout -q --detach "${revision:-HEAD}"
version=$(sed -n 's/^## \([^ ]*\) — .*/\1/p' "$clone/NEWS.md" | head -n 1)
# dated NEWS_DAY COMMIT_TIME: a commit whose NEWS.md dates the version NEWS_DAY.
dated() {
  sed -i "0,/^## $version — .*/s//## $version — $1/" "$clone/NEWS.md"
  GIT_COMMITTER_DATE=$2 git -C "$clone" -c user.name=check -c user.email=check@example.org \
    commit -q --allow-empty -am "NEWS.md dated $1"
}
# refused WHAT EXPECTED [VARIABLE=VALUE...] -- [ARGUMENT...]: the release
# stops, saying EXPECTED, and has built nothing.
refused() {
  local what=$1 expected=$2 variables=() said
  shift 2
  while [ "$1" != -- ]; do
    variables+=("$1")
    shift
  done
  shift
  if said=$(env "${variables[@]}" "$clone/tools/release.sh" "$@" 2>&1); then
    echo "release_refusals: $what: the release went on"
    exit 1
  fi
  grep -qF -- "$expected" <<<"$said" || { printf '%s\n' "$said"; echo "release_refusals: $what: not refused with '$expected'"; exit 1; }
  [ ! -e "$clone/build-release" ] || { echo "release_refusals: $what: refused after the build began"; exit 1; }
  echo "release_refusals: $what: refused before the build:"; grep -F -- "$expected" <<<"$said" | sed "s/^/  /"
}

dated 2030-01-01 2030-01-02T12:00:00Z
refused "a NEWS.md date before the last commit's day" "--tag refused: NEWS.md dates $version 2030-01-01, before the last commit's day, 2030-01-02" -- --tag
refused "a foreign minisign key" "refused: RELEASE_MINISIGN_KEY ($keys/minisign.key) is the minisign key" \
  RELEASE_MINISIGN_KEY="$keys/minisign.key" -- --no-tests
refused "a foreign OpenPGP key" "refused: RELEASE_GPG_KEY (throwaway@example.org) is the OpenPGP key" \
  GNUPGHOME="$keys/gnupg" RELEASE_GPG_KEY=throwaway@example.org -- --no-tests
dated 2030-01-03 2030-01-03T12:00:00Z
refused "--tag with throwaway keys" "--tag refused: RELEASE_TEST_KEYS=1" \
  RELEASE_MINISIGN_KEY="$keys/minisign.key" RELEASE_TEST_KEYS=1 -- --tag
git -C "$clone" tag "v$version"
refused "an existing tag" "--tag refused: the tag v$version exists already" -- --tag

git -C "$clone" tag -d "v$version" >/dev/null
printf 'varneshika %s\n' "$version" >"$scratch/notes"
GNUPGHOME="$keys/gnupg" RELEASE_GPG_KEY=throwaway@example.org "$clone/tools/release_tag.sh" "$version" "$scratch/notes" >/dev/null
tagger=$(git -C "$clone" for-each-ref --format='%(taggername) %(taggeremail)' "refs/tags/v$version")
[ "$tagger" = "$(head -n 1 "$clone/packaging/maintainer")" ] ||
  { echo "release_refusals: the tag's tagger is $tagger, not packaging/maintainer's"; exit 1; }
GNUPGHOME="$keys/gnupg" git -C "$clone" tag -v "v$version" >/dev/null 2>&1 ||
  { echo "release_refusals: the tag's signature does not verify"; exit 1; }
echo "release_refusals: the tag v$version is by $tagger, signed"
