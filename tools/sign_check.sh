#!/usr/bin/env bash
# Checks tools/sign.sh with a throwaway key pair of each kind, made here and
# removed after: the signatures verify with the public halves, SHA256SUMS is
# the same bytes after signing, a changed SHA256SUMS fails both checks, and
# without a key nothing is signed.
# Usage: tools/sign_check.sh (needs minisign and gpg)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
export GNUPGHOME="$scratch/gnupg"
trap 'gpgconf --kill gpg-agent >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
mkdir -m 0700 "$GNUPGHOME"
dist="$scratch/dist"
mkdir "$dist"
printf 'one\n' >"$dist/a" && printf 'two\n' >"$dist/b"
(cd "$dist" && sha256sum -- a b >SHA256SUMS)
before=$(sha256sum "$dist/SHA256SUMS")

unset RELEASE_MINISIGN_KEY RELEASE_GPG_KEY
"$root/tools/sign.sh" "$dist/SHA256SUMS" "no key"
[ "$(cd "$dist" && ls)" = "$(printf 'SHA256SUMS\na\nb')" ] || { echo "sign_check: without a key, something was written"; exit 1; }

minisign -G -W -p "$scratch/minisign.pub" -s "$scratch/minisign.key" >/dev/null
gpg --batch --quiet --passphrase '' --quick-gen-key 'throwaway <throwaway@example.org>' ed25519 sign never 2>/dev/null
RELEASE_MINISIGN_KEY="$scratch/minisign.key" RELEASE_GPG_KEY=throwaway@example.org \
  "$root/tools/sign.sh" "$dist/SHA256SUMS" "varneshika check"
[ "$(sha256sum "$dist/SHA256SUMS")" = "$before" ] || { echo "sign_check: signing changed SHA256SUMS"; exit 1; }
minisign -V -q -p "$scratch/minisign.pub" -m "$dist/SHA256SUMS" ||
  { echo "sign_check: SHA256SUMS.minisig does not verify"; exit 1; }
gpg --batch --quiet --verify "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" 2>/dev/null ||
  { echo "sign_check: SHA256SUMS.asc does not verify"; exit 1; }
(cd "$dist" && sha256sum --check --quiet SHA256SUMS)
echo "sign_check: both signatures verify, and SHA256SUMS is unchanged"

# One changed checksum: neither signature may verify it.
sed -i '1s/^./0/' "$dist/SHA256SUMS"
if minisign -V -q -p "$scratch/minisign.pub" -m "$dist/SHA256SUMS" 2>/dev/null; then
  echo "sign_check: minisign verifies a changed SHA256SUMS"
  exit 1
fi
if gpg --batch --quiet --verify "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" 2>/dev/null; then
  echo "sign_check: gpg verifies a changed SHA256SUMS"
  exit 1
fi
echo "sign_check: a changed SHA256SUMS fails both"
