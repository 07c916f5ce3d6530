#!/usr/bin/env bash
# Makes the release's package repositories beside its downloads, signed with
# the OpenPGP key RELEASE_GPG_KEY (of GNUPGHOME), from DIST's .debs and RPMs:
#
#   DIST/apt/  an apt repository, made with apt-ftparchive: the suite stable,
#              component main, one Packages for each architecture, the .debs
#              in pool/main/, Release signed twice (InRelease, Release.gpg)
#   DIST/rpm/  a dnf repository: the RPMs signed (rpmsign), each checked to be
#              DIST's unsigned one with a signature added (tools/rpm_signed.py),
#              createrepo_c's repodata/ with repomd.xml.asc, and
#              varneshika.repo for /etc/yum.repos.d/
#
# The repositories' own files are dated SOURCE_DATE_EPOCH, so that apt's
# unsigned ones (Release, Packages, the pool) are the same bytes from the same
# downloads; only a signature carries the time it was made. Where they are
# published is packaging/maintainer's Site:.
# Usage: RELEASE_GPG_KEY=ID tools/make_repositories.sh DIST
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(cd "$1" && pwd)
key=${RELEASE_GPG_KEY:?the repositories are signed with RELEASE_GPG_KEY}
: "${SOURCE_DATE_EPOCH:?the repositories are dated SOURCE_DATE_EPOCH}"
site=$(sed -n 's/^Site: *//p' "$root/packaging/maintainer")
signed() {
  gpg --batch --yes --quiet --local-user "$key" --digest-algo SHA512 "$@"
}

apt="$dist/apt"
rm -rf "$apt"
mkdir -p "$apt/pool/main"
cp "$dist"/*.deb "$apt/pool/main/"
architectures=$(for deb in "$apt"/pool/main/*.deb; do dpkg-deb -f "$deb" Architecture; done | sort -u | paste -sd ' ' -)
for architecture in $architectures; do
  binary="$apt/dists/stable/main/binary-$architecture"
  mkdir -p "$binary"
  (cd "$apt" && apt-ftparchive --arch "$architecture" packages pool/main) >"$binary/Packages"
  gzip -9 -n -k "$binary/Packages"
done
release=$(cd "$apt" && apt-ftparchive \
  -o APT::FTPArchive::Release::Origin=varneshika -o APT::FTPArchive::Release::Label=varneshika \
  -o APT::FTPArchive::Release::Suite=stable -o APT::FTPArchive::Release::Codename=stable \
  -o "APT::FTPArchive::Release::Architectures=$architectures" -o APT::FTPArchive::Release::Components=main \
  -o "APT::FTPArchive::Release::Date=$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")" \
  -o "APT::FTPArchive::Release::Description=The varneshika trial edition" \
  release dists/stable)
printf '%s\n' "$release" >"$apt/dists/stable/Release"
signed --armor --detach-sign --output "$apt/dists/stable/Release.gpg" "$apt/dists/stable/Release"
signed --clearsign --output "$apt/dists/stable/InRelease" "$apt/dists/stable/Release"
echo "apt: dist/apt, the suite stable for $architectures, signed by $key"

rpms="$dist/rpm"
rm -rf "$rpms"
mkdir -p "$rpms"
cp "$dist"/*.rpm "$rpms/"
# (rpmsign asks gpg through its own command line, which names the key.)
rpmsign --addsign --define "_gpg_name $key" --define "__gpg $(command -v gpg)" "$rpms"/*.rpm </dev/null >/dev/null 2>&1 ||
  { echo "rpm: rpmsign cannot sign with $key"; exit 1; }
for rpm in "$rpms"/*.rpm; do
  python3 "$root/tools/rpm_signed.py" "$dist/$(basename "$rpm")" "$rpm"
done
createrepo_c --quiet --no-database --revision "$SOURCE_DATE_EPOCH" --set-timestamp-to-revision "$rpms" >/dev/null
signed --armor --detach-sign --output "$rpms/repodata/repomd.xml.asc" "$rpms/repodata/repomd.xml"
sed "s|@SITE@|$site|g" "$root/packaging/varneshika.repo.in" >"$rpms/varneshika.repo"
touch -d "@$SOURCE_DATE_EPOCH" "$rpms/varneshika.repo"
find "$apt" "$rpms" -type d -exec chmod 0755 {} + -o -type f -exec chmod 0644 {} +
echo "rpm: dist/rpm, its RPMs and repomd.xml signed by $key, and varneshika.repo"
