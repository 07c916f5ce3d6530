#!/usr/bin/env bash
# Checks the release's repositories (tools/make_repositories.sh) as apt and
# dnf take them, each on its own, with nothing of this machine's settings:
#
#   apt: a scratch configuration (Dir::Etc, Dir::State, Dir::Cache) with the
#        .sources file that the README's line writes, for file://DIST/apt,
#        and KEY where it puts the key: apt-get update succeeds, and apt-get
#        download gives each architecture's .deb, the bytes of DIST's;
#   dnf: DIST/rpm/varneshika.repo, pointed at file://DIST/rpm and KEY, its
#        gpgcheck=1 and repo_gpgcheck=1 as they are: dnf --installroot
#        installs the game, and (with --play) the installed program plays
#        tests/transcripts/full_run.keys to the letter of full_run.txt;
#
# and with a key of another's (made here) both refuse.
# Usage: tools/repository_check.sh [--play] DIST KEY   (KEY: the signing key's public half, armoured)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
play=false
[ "$1" != --play ] || { play=true; shift; }
dist=$(cd "$1" && pwd)
key=$(realpath "$2")
scratch=$(mktemp -d)
trap 'GNUPGHOME="$scratch/gnupg" gpgconf --kill gpg-agent >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
chmod 0755 "$scratch"

# Another's key, to be refused.
mkdir -m 0700 "$scratch/gnupg"
GNUPGHOME="$scratch/gnupg" gpg --batch --quiet --passphrase '' --quick-gen-key 'another <another@example.org>' ed25519 sign never 2>/dev/null
GNUPGHOME="$scratch/gnupg" gpg --batch --armor --export another@example.org >"$scratch/another.asc"

sources=$(sed -n "s/^    printf '\(Types: deb.*\)' | sudo tee .*/\1/p" "$root/README.md")
[ -n "$sources" ] || { echo "apt: the README has no line that writes the .sources file"; exit 1; }
# apt_with KEY NAME COMMAND...: apt-get in a configuration of its own, NAME,
# trusting KEY alone for the repository.
apt_with() {
  local trusted=$1 name=$2 config
  shift 2
  config="$scratch/apt-$name"
  mkdir -p "$config"/etc/{apt.conf.d,preferences.d,sources.list.d,trusted.gpg.d,keyrings} "$config/state/lists/partial" \
    "$config/cache/archives/partial" "$config/downloads"
  : >"$config/status"
  cp "$trusted" "$config/etc/keyrings/varneshika.asc"
  # The .sources file as the README's line writes it, for DIST's repository.
  # shellcheck disable=SC2059 # the README's format
  printf "$sources" | sed -e "s|SITE/|file://$dist/|" -e "s|/etc/apt/keyrings/|$config/etc/keyrings/|" \
    >"$config/etc/sources.list.d/varneshika.sources"
  (cd "$config/downloads" && apt-get -q -o "Dir::Etc=$config/etc" -o "Dir::State=$config/state" \
    -o "Dir::Cache=$config/cache" -o "Dir::State::status=$config/status" -o APT::Sandbox::User=root \
    -o APT::Architectures::=arm64 -o APT::Architectures::=armhf "$@")
}
apt_with "$key" release update >"$scratch/apt-update.log" 2>&1 || { cat "$scratch/apt-update.log"; echo "apt: apt-get update fails"; exit 1; }
! grep -q '^[WE]:' "$scratch/apt-update.log" || { cat "$scratch/apt-update.log"; echo "apt: apt-get update warns"; exit 1; }
for deb in "$dist"/*.deb; do
  architecture=$(dpkg-deb -f "$deb" Architecture)
  apt_with "$key" release download "varneshika:$architecture" >"$scratch/apt-download.log" 2>&1 ||
    { cat "$scratch/apt-download.log"; echo "apt: apt-get download varneshika:$architecture fails"; exit 1; }
  cmp -s "$deb" "$scratch/apt-release/downloads/$(basename "$deb")" ||
    { echo "apt: apt-get download varneshika:$architecture does not give $(basename "$deb")"; exit 1; }
done
echo "apt: with the release's key, apt-get update succeeds and apt-get download gives each .deb"
if apt_with "$scratch/another.asc" another update >"$scratch/apt-another.log" 2>&1 ||
  ! grep -q 'NO_PUBKEY\|not signed' "$scratch/apt-another.log"; then
  cat "$scratch/apt-another.log"
  echo "apt: with another key, apt-get update does not refuse the repository"
  exit 1
fi
if apt_with "$scratch/another.asc" another download varneshika >/dev/null 2>&1; then
  echo "apt: with another key, apt-get download gives the package"
  exit 1
fi
echo "apt: with another key, apt-get update refuses it: $(grep -o 'NO_PUBKEY [0-9A-F]*' "$scratch/apt-another.log" | head -n 1)"

# dnf_with KEY NAME [SETTING] COMMAND...: dnf on a root of its own, NAME,
# with varneshika.repo pointed at DIST/rpm and KEY (and SETTING=0, for one
# check on its own).
repo="$dist/rpm/varneshika.repo"
for setting in gpgcheck=1 repo_gpgcheck=1; do
  grep -qx "$setting" "$repo" || { echo "dnf: varneshika.repo has no $setting"; exit 1; }
done
dnf_with() {
  local trusted=$1 name=$2 off=$3 config
  shift 3
  config="$scratch/dnf-$name"
  mkdir -p "$config/repos" "$config/root"
  sed -e "s|^baseurl=.*|baseurl=file://$dist/rpm/|" -e "s|^gpgkey=.*|gpgkey=file://$trusted|" \
    ${off:+-e "s|^$off=1\$|$off=0|"} "$repo" >"$config/repos/varneshika.repo"
  dnf -y --installroot="$config/root" --releasever=1 --setopt=reposdir="$config/repos" \
    --setopt=cachedir="$config/cache" --setopt=install_weak_deps=False --setopt=tsflags=noscripts "$@"
}
dnf_with "$key" release '' install varneshika >"$scratch/dnf.log" 2>&1 || { cat "$scratch/dnf.log"; echo "dnf: the install fails"; exit 1; }
installed="$scratch/dnf-release/root/usr/bin/varneshika"
[ -x "$installed" ] || { echo "dnf: the install put no /usr/bin/varneshika"; exit 1; }
rpm --root "$scratch/dnf-release/root" -V varneshika || { echo "dnf: the game does not verify once installed"; exit 1; }
echo "dnf: with the release's key and gpgcheck=1, repo_gpgcheck=1, dnf --installroot installs the game"
if $play; then
  # The transcript is UTF-8 after its first line, with a line break of its own at the end.
  "$installed" <"$root/tests/transcripts/full_run.keys" | iconv -f CP932 -t UTF-8 >"$scratch/run.txt"
  tail -n +2 "$root/tests/transcripts/full_run.txt" | head -c -1 | cmp -s - "$scratch/run.txt" ||
    { echo "dnf: the installed game does not play as tests/transcripts/full_run.txt says"; exit 1; }
  echo "dnf: the installed game plays tests/transcripts/full_run.txt"
fi
# With another key each check refuses, on its own and both together: the
# repository's signature (repomd.xml.asc), and each package's.
# (Each row: the checks on, the one turned off, what dnf says.)
refusals=(
  "both checks||repomd.xml GPG signature verification error"
  "the repository's check alone|gpgcheck|repomd.xml GPG signature verification error"
  "the packages' check alone|repo_gpgcheck|GPG check FAILED"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r checks off said <<<"$refusal"
  name="another-${off:-both}"
  if dnf_with "$scratch/another.asc" "$name" "$off" install varneshika >"$scratch/$name.log" 2>&1 ||
    [ -e "$scratch/dnf-$name/root/usr/bin/varneshika" ] || ! grep -qF "$said" "$scratch/$name.log"; then
    cat "$scratch/$name.log"
    echo "dnf: with another key and $checks, dnf does not refuse with '$said'"
    exit 1
  fi
  echo "dnf: with another key and $checks, dnf refuses: $said"
done
