#!/usr/bin/env bash
# Makes the RPM of a static build on musl, for Fedora, openSUSE and other
# RPM systems: the program as `cmake --install --strip` staged it in
# BUILD/stage, in /usr/bin (where those systems put games), with its man
# page, the AppStream metainfo, LICENSE and the notices of what its link
# put in it (tools/notices.py). The version and summary come from CMake, the
# description from packaging/control.in, the maintainer from
# packaging/maintainer, the %changelog from NEWS.md (tools/news.py), and
# rpmbuild's build file from packaging/varneshika-rpm.in.
#
# The same build gives the same bytes: every date is SOURCE_DATE_EPOCH (the
# build time and each file's), the build host is fixed, the payload is
# compressed by one thread, and nothing of the machine's rpm settings but
# these reaches the header.
# Usage: tools/make_rpm.sh BUILD ARCH OUT   (ARCH as rpm names it: x86_64, aarch64)
# Writes OUT/varneshika-VERSION-1.ARCH.rpm and prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
arch=$2
out=$(cd "$3" && pwd)
cache() {
  sed -n "s/^$1:STATIC=//p" "$build/CMakeCache.txt"
}
version=$(cache CMAKE_PROJECT_VERSION)
stage="$build/stage"
top="$build/rpm"
rm -rf "$top"
mkdir -p "$top/BUILD" "$top/RPMS" "$top/recipe"
: "${SOURCE_DATE_EPOCH:=$(git -C "$root" log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH

# The files that %license takes from the build directory.
cp "$root/LICENSE" "$top/BUILD/LICENSE"
python3 "$root/tools/notices.py" --map "$build/varneshika.map" --title "varneshika $version for $arch Linux (RPM)" \
  --text "$top/BUILD/THIRD-PARTY-NOTICES.txt" --pieces "$top/pieces.json" >/dev/null
license=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["license"])' "$top/pieces.json")
maintainer=$(head -n 1 "$root/packaging/maintainer")
# The package's description as the Debian package has it: its paragraphs
# unindented, without the line that names the processor.
description=$(sed -n '/^Description:/,$p' "$root/packaging/control.in" | tail -n +2 |
  sed -e 's/@VARNESHIKA_DEB_PROCESSOR@//' -e "s/@PROJECT_VERSION@/$version/" -e 's/^ //' -e 's/^\.$//')
python3 "$root/tools/news.py" "$root/NEWS.md" "$version" --rpm "$root/packaging/maintainer" "$top/changelog"
metainfo=$(cd "$stage/share/metainfo" && ls -- *.metainfo.xml)
recipe="$top/recipe/varneshika.rpm-build"
VERSION=$version SUMMARY=$(cache CMAKE_PROJECT_DESCRIPTION) LICENSE=$license MAINTAINER=$maintainer \
  DESCRIPTION=$description METAINFO=$metainfo CHANGELOG=$(cat "$top/changelog") \
  perl -pe 's/@([A-Z]+)@/exists $ENV{$1} ? $ENV{$1} : die "make_rpm: no value for \@$1\@\n"/ge' \
  "$root/packaging/varneshika-rpm.in" >"$recipe"

# Only these settings of rpm's, and none of the caller's ~/.rpmmacros (HOME
# is the work folder): the machine's own macros give the paths, and no date,
# host name or thread count.
HOME="$top" rpmbuild -bb --quiet --target "$arch-linux" \
  --define "_topdir $top" --define "_builddir $top/BUILD" --define "_rpmdir $top/RPMS" \
  --define "_build_name_fmt %{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}.rpm" \
  --define "stage $stage" --define "_docdir_fmt %{NAME}" \
  --define "_buildhost reproducible" \
  --define "source_date_epoch_from_changelog 1" \
  --define "use_source_date_epoch_as_buildtime 1" \
  --define "clamp_mtime_to_source_date_epoch 1" \
  --define "_binary_payload w19.zstdio" \
  --define "_binary_filedigest_algorithm 8" \
  --define "distribution %{nil}" --define "vendor %{nil}" \
  "$recipe" >"$top/rpmbuild.log" 2>&1 || { cat "$top/rpmbuild.log"; echo "make_rpm: rpmbuild fails"; exit 1; }
rpm="$out/varneshika-$version-1.$arch.rpm"
mv "$top/RPMS/varneshika-$version-1.$arch.rpm" "$rpm"
echo "$rpm"
