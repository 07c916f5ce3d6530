#!/usr/bin/env bash
# Makes the maintainers' release keys, once, on the offline medium DIR (not
# the build machine): a minisign key pair (DIR/minisign.key) and an OpenPGP
# key that expires in three years (DIR/gnupg, with its revocation
# certificate, DIR/revoke.asc), each with a passphrase that they ask for,
# under the name and address of packaging/maintainer. Then it writes PUBLIC
# (packaging/release-key.pub unless named): the public halves, their key ID
# and fingerprint, and how a user checks them, to be committed.
# --no-passphrase makes keys without one, for a test only.
# Usage: tools/make_release_key.sh [--no-passphrase] DIR [PUBLIC]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
unprotected=()
if [ "${1:-}" = --no-passphrase ]; then
  unprotected=(--batch --passphrase '')
  shift
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: tools/make_release_key.sh [--no-passphrase] DIR [PUBLIC]"
  exit 2
fi
dir=$1
public=${2:-$root/packaging/release-key.pub}
maintainer=$(head -n 1 "$root/packaging/maintainer")
if [ -e "$dir/minisign.key" ] || [ -e "$dir/gnupg" ]; then
  echo "make_release_key: $dir holds keys already; a key is made once"
  exit 1
fi
mkdir -p "$dir"
chmod 0700 "$dir"
mkdir -m 0700 "$dir/gnupg"
export GNUPGHOME="$dir/gnupg"

minisign -G ${unprotected:+-W} -p "$dir/minisign.pub" -s "$dir/minisign.key" -c "varneshika release key" >/dev/null
gpg "${unprotected[@]}" --quiet --quick-gen-key "$maintainer" ed25519 sign 3y
fingerprint=$(gpg --batch --with-colons --list-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
# (gpg writes a revocation certificate of each key it makes.)
cp "$GNUPGHOME/openpgp-revocs.d/$fingerprint.rev" "$dir/revoke.asc"
key_id=$(sed -n 's/^untrusted comment: minisign public key //p' "$dir/minisign.pub")

{
  cat "$dir/minisign.pub"
  cat <<TEXT

The keys that sign the varneshika releases' SHA256SUMS (docs/release.md).
The two lines above are the minisign public key, as minisign -p reads them:

    minisign -V -p packaging/release-key.pub -m SHA256SUMS

minisign key ID:     $key_id
OpenPGP fingerprint: $(sed 's/\(....\)/\1 /g; s/ $//' <<<"$fingerprint")

Before you trust these keys, check that they are the makers': this key ID
and fingerprint must be the ones published beside the downloads, on the
release's page. gpg --show-keys release-key.pub prints the fingerprint of
the key below; minisign -V names the key ID of a signature by another key
and refuses it.

The OpenPGP public key, for gpg --import packaging/release-key.pub, then
gpg --verify SHA256SUMS.asc SHA256SUMS:

TEXT
  gpg --armor --export "$fingerprint"
} >"$public"
echo "make_release_key: $public, for the minisign key $key_id and the OpenPGP key $fingerprint"
echo "  (keep $dir, its passphrases and a copy apart; a secret key never goes in the repository)"
