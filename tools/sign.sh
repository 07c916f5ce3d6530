#!/usr/bin/env bash
# Signs a release's SHA256SUMS with the keys handed to it, and checks each
# signature with the key's public half: RELEASE_MINISIGN_KEY names a minisign
# secret key file (SHA256SUMS.minisig), RELEASE_GPG_KEY a key of the
# ordinary GNUPGHOME (SHA256SUMS.asc, armoured). No key comes from the
# repository; packaging/release-key.pub holds only the public halves of the
# project's, which a downloader checks against (docs/release.md).
# Usage: [RELEASE_MINISIGN_KEY=FILE] [RELEASE_GPG_KEY=ID] tools/sign.sh SHA256SUMS TRUSTED_COMMENT
set -euo pipefail
sums=$1
comment=$2
published="$(cd "$(dirname "$0")/.." && pwd)/packaging/release-key.pub"
if [ -n "${RELEASE_MINISIGN_KEY:-}" ]; then
  rm -f "$sums.minisig"
  minisign -S -s "$RELEASE_MINISIGN_KEY" -m "$sums" -x "$sums.minisig" -t "$comment" >/dev/null
  public=$(mktemp)
  trap 'rm -f "$public"' EXIT
  rm -f "$public"
  # The public half, from the secret key itself (minisign -R).
  minisign -R -s "$RELEASE_MINISIGN_KEY" -p "$public" >/dev/null
  minisign -V -q -p "$public" -m "$sums" -x "$sums.minisig" ||
    { echo "sign: $sums.minisig does not verify"; exit 1; }
  if [ "$(sed -n 2p "$public")" = "$(sed -n 2p "$published")" ]; then
    echo "sign: $(basename "$sums").minisig, by the key of packaging/release-key.pub"
  else
    echo "sign: $(basename "$sums").minisig, by a key that is not packaging/release-key.pub's"
  fi
fi
if [ -n "${RELEASE_GPG_KEY:-}" ]; then
  rm -f "$sums.asc"
  gpg --batch --yes --quiet --local-user "$RELEASE_GPG_KEY" --armor --detach-sign --output "$sums.asc" "$sums"
  status=$(gpg --batch --status-fd 1 --verify "$sums.asc" "$sums" 2>/dev/null) ||
    { echo "sign: $sums.asc does not verify"; exit 1; }
  # (The last field of VALIDSIG is the primary key's fingerprint.)
  fingerprint=$(awk '$2 == "VALIDSIG" { print $NF }' <<<"$status")
  if grep -q "$(sed 's/\(....\)/\1 /g; s/ $//' <<<"$fingerprint")" "$published"; then
    echo "sign: $(basename "$sums").asc, by $fingerprint, the key of packaging/release-key.pub"
  else
    echo "sign: $(basename "$sums").asc, by $fingerprint, a key that is not packaging/release-key.pub's"
  fi
fi
