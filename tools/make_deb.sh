#!/usr/bin/env bash
# Makes the Debian package of a build: stages `cmake --install` under /usr
# (stripped), writes the copyright file's list of what the game links
# statically, the control file's Installed-Size and Depends, and packs
# it with dpkg-deb as root:root, so that the same build gives the same bytes
# whatever the file system, the umask or the clock (SOURCE_DATE_EPOCH, when
# set, dates every member).
# Run by `cmake --build BUILD --target deb`, which passes the control file
# that the build configured. Writes BUILD/NAME_VERSION_ARCH.deb.
# Usage: tools/make_deb.sh BUILD CONTROL
set -euo pipefail
build=$(cd "$1" && pwd)
control=$2
root="$build/deb/root"
rm -rf "$root"
DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >/dev/null
# The copyright file names what the game holds of other software, from its
# link map (tools/notices.py, which stops if a piece has no notice).
python3 "$(dirname "$0")/notices.py" --map "$build/varneshika.map" \
  --debian "$build/packaging/copyright" "$root/usr/share/doc/varneshika/copyright" >/dev/null
# What the package holds does not depend on the umask it was built under.
chmod -R u=rwX,go=rX "$root"
game="$root/usr/games/varneshika"

# Depends: a fixed dependency for each library the game links: glibc from
# the release whose start every program linked on Debian 12 calls
# (__libc_start_main@GLIBC_2.34), and on armhf GCC's runtime, which ARM's
# unwind tables call for (GCC_3.5). The game makes the same calls on every
# architecture; dpkg-shlibdeps, which knows only this machine's libraries,
# checks the dependency for this machine's own.
declare -A package=([libc.so.6]="libc6 (>= 2.34)" [libgcc_s.so.1]="libgcc-s1 (>= 3.5)")
depends=$(for library in $(readelf -dW "$game" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
  case $library in
    ld-linux*.so.* | ld64.so.*) library=libc.so.6 ;;
  esac
  [ -n "${package[$library]:-}" ] || { echo "make_deb: the game needs $library, whose package is not known here" >&2; exit 1; }
  echo "${package[$library]}"
done | sort -u | paste -sd, - | sed 's/,/, /g')
[ -n "$depends" ] || { echo "make_deb: $game links no library"; exit 1; }
arch=$(sed -n 's/^Architecture: //p' "$control")
if [ "$arch" = "$(dpkg --print-architecture)" ] && command -v dpkg-shlibdeps >/dev/null; then
  work="$build/deb/shlibdeps"
  mkdir -p "$work/debian"
  printf 'Source: varneshika\n\nPackage: varneshika\nArchitecture: any\n' >"$work/debian/control"
  shlibdeps=$(cd "$work" && dpkg-shlibdeps -O "$game" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
  if [ "$shlibdeps" != "$depends" ]; then
    echo "make_deb: dpkg-shlibdeps says '$shlibdeps', the fixed dependency '$depends'"
    exit 1
  fi
fi

# Installed-Size, in KiB, as dpkg-gencontrol counts it: each file rounded up
# to a whole KiB, each directory one; not what this file system allocates.
size=$(cd "$root" && find . -printf '%y %s\n' | awk '{ n += $1 == "f" ? int(($2 + 1023) / 1024) : 1 } END { print n }')

mkdir -p "$root/DEBIAN"
awk -v size="$size" -v depends="$depends" \
  '{ print } /^Maintainer:/ { print "Installed-Size: " size; print "Depends: " depends }' "$control" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0755 "$root/DEBIAN"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
version=$(sed -n 's/^Version: //p' "$control")
deb="$build/varneshika_${version}_${arch}.deb"
rm -f "$deb"
# One compressor thread: xz's threaded output depends on the thread count.
dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$root" "$deb" >/dev/null
echo "$deb"
