#!/usr/bin/env bash
# Makes a release of the commit that is checked out: every download, built
# from its source archive alone with no network, checked, played and tested,
# into dist/ with the records of what each holds and what made them, the
# release's page and key, and SHA256SUMS; with keys, its signatures, the
# signed apt and dnf repositories, and with --tag the signed release tag.
# The same commit gives the same bytes. What it makes, what it checks, and
# how a release is made: docs/release.md.
#
# Usage: [RELEASE_MINISIGN_KEY=FILE] [RELEASE_GPG_KEY=ID [RELEASE_TEST_KEYS=1]] tools/release.sh [--tag] [--tested-page PAGE | --no-tests]
# (from anywhere, in a checkout with nothing uncommitted)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Nothing of the caller's environment reaches the build but where programs
# are and who runs them: no CFLAGS, CXXFLAGS, LDFLAGS (dpkg-buildflags
# --export), CC, CMAKE_* or MAKEFLAGS changes a byte. Nor do the caller's git
# settings (~/.gitconfig, /etc/gitconfig): core.autocrlf would put CR LF into
# the source archive, tar.umask would change its modes.
if [ "${VARNESHIKA_RELEASE_ENVIRONMENT:-}" != clean ]; then
  kept=()
  for variable in PATH HOME USER LOGNAME TMPDIR GNUPGHOME GPG_TTY RELEASE_MINISIGN_KEY RELEASE_GPG_KEY RELEASE_TEST_KEYS; do
    if [ -n "${!variable+set}" ]; then
      kept+=("$variable=${!variable}")
    fi
  done
  exec env -i "${kept[@]}" GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 VARNESHIKA_RELEASE_ENVIRONMENT=clean \
    bash "$root/tools/release.sh" "$@"
fi
tag=false tests=true tested_page=
while (($#)); do
  case $1 in
    --tag) tag=true ;;
    --no-tests) tests=false ;;
    --tested-page)
      if [ $# -lt 2 ] || [ ! -f "$2" ]; then
        echo "release: --tested-page names a page, and ${2:-nothing} is none"
        exit 2
      fi
      tested_page=$(realpath "$2")
      shift
      ;;
    *)
      echo "usage: [RELEASE_MINISIGN_KEY=FILE] [RELEASE_GPG_KEY=ID [RELEASE_TEST_KEYS=1]] tools/release.sh [--tag] [--tested-page PAGE | --no-tests]"
      exit 2
      ;;
  esac
  shift
done
cd "$root"
if [ -n "$(git status --porcelain)" ]; then
  echo "release: the tree has uncommitted changes, and a release is made from a commit"
  exit 1
fi
# This machine's own compiler makes the amd64 package, whose game every other
# build is played against.
if [ "$(dpkg --print-architecture)" != amd64 ]; then
  echo "release: made on an amd64 machine (Debian 12), not on $(dpkg --print-architecture)"
  exit 1
fi

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
export LC_ALL=C.UTF-8 TZ=UTC
# The version as CMake reads project(VERSION), from a configure of the
# checkout for nothing else (the checkout is the commit), in a scratch folder:
# what is refused below is refused before anything is built or removed.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake -S "$root" -B "$scratch/version" -DBUILD_TESTING=OFF >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$scratch/version/CMakeCache.txt")
name="varneshika-$version"

# The tag and the date: a version is tagged once, and NEWS.md dates it on the
# day of its release, which is not before its last commit's.
news_date=$(python3 "$root/tools/news.py" "$root/NEWS.md" "$version" --date)
commit_day=$(date -d "@$SOURCE_DATE_EPOCH" +%F)
if [[ $news_date < $commit_day ]]; then
  if $tag; then
    echo "release: --tag refused: NEWS.md dates $version $news_date, before the last commit's day, $commit_day (UTC);"
    echo "  date its entry on the day of the release, and commit that"
    exit 1
  fi
  echo "release: warning: NEWS.md dates $version $news_date, before the last commit's day, $commit_day (UTC): --tag would be refused"
fi
if $tag && git rev-parse -q --verify "refs/tags/v$version" >/dev/null; then
  echo "release: --tag refused: the tag v$version exists already, on $(git rev-parse --short "v$version^{commit}")"
  exit 1
fi
if $tag && [ "${RELEASE_TEST_KEYS:-}" = 1 ]; then
  echo "release: --tag refused: RELEASE_TEST_KEYS=1 says the keys are throwaway ones for a test, which makes no tag"
  exit 1
fi

# The keys: each the one that packaging/release-key.pub publishes, checked on
# its own, unless RELEASE_TEST_KEYS=1 says they are throwaway ones for a
# test. (A key that is missing is named with the missing tools below.)
published="$root/packaging/release-key.pub"
# minisign_key_id FILE: the key ID of a minisign public key or signature
# (the 8 bytes after the algorithm on its second line, printed as minisign
# prints them).
minisign_key_id() {
  sed -n 2p "$1" | base64 -d | od -An -tx1 -j2 -N8 | tr ' ' '\n' | grep . | tac | tr -d '\n' | tr a-f A-F
}
key_refused() {
  if [ "${RELEASE_TEST_KEYS:-}" = 1 ]; then
    echo "release: $1 is $2, not packaging/release-key.pub's $3: a throwaway key for a test (RELEASE_TEST_KEYS=1)"
  else
    echo "release: refused: $1 is $2, not packaging/release-key.pub's $3"
    echo "  (throwaway keys for a test: RELEASE_TEST_KEYS=1, which makes no tag)"
    exit 1
  fi
}
if [ -n "${RELEASE_MINISIGN_KEY:-}" ] && [ -r "$RELEASE_MINISIGN_KEY" ] && command -v minisign >/dev/null; then
  # A secret key's ID is read only with its passphrase: a signature of a
  # scratch file tells it (minisign asks the passphrase for it, and again to
  # sign SHA256SUMS).
  printf 'varneshika %s: the key is checked\n' "$version" >"$scratch/probe"
  minisign -S -s "$RELEASE_MINISIGN_KEY" -m "$scratch/probe" -x "$scratch/probe.minisig" >/dev/null ||
    { echo "release: RELEASE_MINISIGN_KEY ($RELEASE_MINISIGN_KEY) signs nothing"; exit 1; }
  id=$(minisign_key_id "$scratch/probe.minisig")
  [ "$id" = "$(minisign_key_id "$published")" ] ||
    key_refused "RELEASE_MINISIGN_KEY ($RELEASE_MINISIGN_KEY)" "the minisign key $id" "$(minisign_key_id "$published")"
fi
if [ -n "${RELEASE_GPG_KEY:-}" ] && command -v gpg >/dev/null; then
  fingerprints=$(gpg --batch --with-colons --list-secret-keys -- "$RELEASE_GPG_KEY" 2>/dev/null |
    awk -F: '$1 == "sec" { primary = 1; next } primary && $1 == "fpr" { print $10; primary = 0 }' || true)
  if [ "$(grep -c . <<<"$fingerprints")" -gt 1 ]; then
    echo "release: refused: RELEASE_GPG_KEY ($RELEASE_GPG_KEY) names $(grep -c . <<<"$fingerprints") secret keys, not one"
    exit 1
  fi
  expected=$(sed -n 's/^OpenPGP fingerprint: *//p' "$published" | tr -d ' ')
  [ -z "$fingerprints" ] || [ "$fingerprints" = "$expected" ] ||
    key_refused "RELEASE_GPG_KEY ($RELEASE_GPG_KEY)" "the OpenPGP key $fingerprints" "$expected"
fi

# The maintainer, the game's AppStream id, the site and the keys are
# placeholders until a maintainer makes them their own (docs/release.md):
# said, not refused.
placeholders=$(grep -E 'example\.org\b|org\.example\.' "$root/packaging/maintainer" || true)
if [ -n "$placeholders" ]; then
  echo "release: warning: packaging/maintainer names placeholders:"
  printf '%s\n' "$placeholders" | sed 's/^/  /'
  echo "  before a first public release, they and packaging/release-key.pub are the maintainers' own (docs/release.md)"
fi

# The targets, one row each: the toolchain file in cmake/ ("native" for this
# machine's own compiler) and what is made with it: a Debian package, a
# static download, or a check build (s390x, big-endian, built only to be
# played). Each toolchain file names its compiler's triple, its Debian
# architecture, its qemu, and for a static download the end of its name.
targets=(
  "native               package"
  "aarch64-linux-gnu    package"
  "arm-linux-gnueabihf  package"
  "x86_64-linux-musl    static"
  "aarch64-linux-musl   static"
  "arm-linux-musleabihf static"
  "s390x-linux-gnu      check"
)
# setting TOOLCHAIN NAME: what the toolchain file sets NAME to, itself or
# in the toolchain file it includes.
setting() {
  local file=$root/cmake/$1.cmake value included
  if [ "$1" = native ]; then
    case $2 in
      VARNESHIKA_TRIPLE) g++ -dumpmachine ;;
      VARNESHIKA_DEBIAN_ARCH) dpkg --print-architecture ;;
    esac
    return
  fi
  value=$(sed -n "s/^set($2 \"\{0,1\}\([^\")]*\)\"\{0,1\})\$/\1/p" "$file")
  included=$(sed -n 's/^include(.*\/\([^/]*\)\.cmake)$/\1/p' "$file")
  if [ -z "$value" ] && [ -n "$included" ]; then
    setting "$included" "$2"
  else
    echo "$value"
  fi
}
# rows KIND: the toolchains of the targets of that kind.
rows() {
  local row
  for row in "${targets[@]}"; do
    read -r toolchain kind <<<"$row"
    [ "$kind" != "$1" ] || echo "$toolchain"
  done
}

# Every tool, before anything is built; the packages are .ci/packages' groups.
missing=()
need() {
  command -v "$1" >/dev/null || missing+=("$1")
}
for tool in git cmake make g++ python3 gzip zip unzip perl iconv readelf dpkg-deb lintian hardening-check unshare \
  rpm rpmbuild rpmlint dpkg-query apt-cache appstreamcli appstream-util \
  "$(setting mingw-w64 CMAKE_CXX_COMPILER)" "$(setting mingw-w64 CMAKE_RC_COMPILER)" x86_64-w64-mingw32-objdump \
  wine wineserver emcmake node npm chromium firefox-esr WebKitWebDriver Xvfb; do
  need "$tool"
done
for row in "${targets[@]}"; do
  read -r toolchain kind <<<"$row"
  [ "$toolchain" = native ] || need "$(setting "$toolchain" VARNESHIKA_TRIPLE)-g++"
  qemu=$(setting "$toolchain" VARNESHIKA_QEMU)
  [ -z "$qemu" ] || need "$qemu"
  if [ "$kind" = static ] && [ ! -e "/usr/lib/$(setting "$toolchain" VARNESHIKA_MUSL)/libc.a" ]; then
    missing+=("/usr/lib/$(setting "$toolchain" VARNESHIKA_MUSL)/libc.a (musl-dev:$(setting "$toolchain" VARNESHIKA_DEBIAN_ARCH))")
  fi
done
if [ -n "${RELEASE_MINISIGN_KEY:-}" ]; then
  need minisign
  [ -r "$RELEASE_MINISIGN_KEY" ] || missing+=("RELEASE_MINISIGN_KEY's file $RELEASE_MINISIGN_KEY")
fi
if [ -n "${RELEASE_GPG_KEY:-}" ]; then
  # (With the OpenPGP key, the release makes and checks its repositories.)
  for tool in gpg apt-ftparchive apt-get rpmsign createrepo_c dnf; do
    need "$tool"
  done
  gpg --batch --list-secret-keys "$RELEASE_GPG_KEY" >/dev/null 2>&1 || missing+=("RELEASE_GPG_KEY's secret key $RELEASE_GPG_KEY")
fi
# The buildinfo tells Debian's packages from others by apt's lists.
apt-cache policy 2>/dev/null | grep -q '^ *release .*o=Debian' || missing+=("apt's package lists of Debian's archives (apt-get update)")
if ((${#missing[@]})); then
  echo "release: missing, so nothing is built:"
  printf '  %s\n' "${missing[@]}"
  echo "(.ci/packages lists what a machine needs, by group: build, tests, package, windows, web, release)"
  exit 1
fi

rm -rf "$scratch"
trap - EXIT
work="$root/build-release"
out="$work/dist"
rm -rf "$work" "$root/dist"
mkdir -p "$out" "$work/empty-npm-cache"
jobs=$(nproc)
echo "release: $name, dated $(date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC') (the last commit)"

echo "== the source"
# (Its modes fixed here, whatever the checkout's own settings say.)
git -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf archive --format=tar --prefix="$name/" HEAD |
  gzip -9 -n >"$out/$name.tar.gz"
# Everything is built from the archive, with no network and an empty npm cache.
tar -xzf "$out/$name.tar.gz" -C "$work"
src="$work/$name"
offline() {
  local user=()
  [ "$(id -u)" = 0 ] || user=(--map-root-user)
  unshare --net "${user[@]}" -- env npm_config_cache="$work/empty-npm-cache" "$@"
}

# configure NAME TOOLCHAIN [CMAKE_ARGUMENT...]: a release build of the source.
configure() {
  local name=$1 toolchain=$2
  shift 2
  [ "$toolchain" = native ] || set -- "-DCMAKE_TOOLCHAIN_FILE=$src/cmake/$toolchain.cmake" "$@"
  offline cmake -S "$src" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
}
# stage NAME: builds NAME and installs it, stripped, into NAME/stage.
stage() {
  offline cmake --build "$work/$1" -j "$jobs" >/dev/null
  cmake --install "$work/$1" --strip --prefix "$work/$1/stage" >/dev/null
}

echo "== Debian packages"
debs=()
for toolchain in $(rows package); do
  arch=$(setting "$toolchain" VARNESHIKA_DEBIAN_ARCH)
  configure "package-$arch" "$toolchain"
  offline cmake --build "$work/package-$arch" -j "$jobs" --target deb >/dev/null
  cp "$work/package-$arch/varneshika_${version}_$arch.deb" "$out/"
  dpkg-deb -x "$out/varneshika_${version}_$arch.deb" "$work/unpacked-$arch"
  debs+=("$arch")
done

echo "== static programs, on musl, each in an archive with its licences"
# static_archive TOOLCHAIN: NAME-linux-ARCH.tar.gz, one folder of that name
# holding the program, LICENSE, the notices of what its link put in it, the
# man page and a README (with the ARMv7 note for armhf); its modes, owners,
# order and dates fixed. It is then unpacked into $static_unpacked, where
# every check and test below finds the program:
# $static_unpacked/NAME-linux-ARCH/varneshika (static_game TOOLCHAIN).
static_unpacked="$work/unpacked-static"
static_game() {
  echo "$static_unpacked/$name-$(setting "$1" VARNESHIKA_DOWNLOAD)/varneshika"
}
static_archive() {
  local download folder arch note
  download="$name-$(setting "$1" VARNESHIKA_DOWNLOAD)"
  arch=$(setting "$1" VARNESHIKA_DEBIAN_ARCH)
  folder="$work/static-archive/$download"
  mkdir -p "$folder" "$static_unpacked"
  cp "$work/static-$1/stage/games/varneshika" "$folder/varneshika"
  cp "$src/LICENSE" "$folder/LICENSE"
  cp "$work/static-$1/packaging/varneshika.6" "$folder/varneshika.6"
  python3 "$src/tools/notices.py" --map "$work/static-$1/varneshika.map" \
    --title "varneshika $version for Linux, ${download##*-linux-}" --text "$folder/THIRD-PARTY-NOTICES.txt" >/dev/null
  # The README, with the processor's note where the program needs more than
  # its architecture's name says.
  note=/dev/null
  [ "$arch" != armhf ] || note="$src/packaging/linux-readme-armhf.txt"
  awk -v version="$version" -v note="$note" '
    /^@PROCESSOR@$/ { while ((getline line < note) > 0) print line; next }
    { gsub(/@VERSION@/, version); print }' "$src/packaging/linux-readme.txt" >"$folder/README"
  chmod 0755 "$folder" "$folder/varneshika"
  chmod 0644 "$folder/LICENSE" "$folder/varneshika.6" "$folder/THIRD-PARTY-NOTICES.txt" "$folder/README"
  tar -C "$work/static-archive" -c --format=ustar --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" "$download" | gzip -9 -n >"$out/$download.tar.gz"
  tar -xzf "$out/$download.tar.gz" -C "$static_unpacked"
}
for toolchain in $(rows static); do
  configure "static-$toolchain" "$toolchain"
  stage "static-$toolchain"
  static_archive "$toolchain"
done
for toolchain in $(rows check); do
  configure "check-$toolchain" "$toolchain"
  stage "check-$toolchain"
done

echo "== the Windows .exe"
configure windows mingw-w64
# The zip holds one folder, named as the zip is.
zip="$work/zip/$name-windows-x86_64"
mkdir -p "$zip"
stage windows
cp "$work/windows/stage/bin/varneshika.exe" "$zip/varneshika.exe"
# Notepad reads them right: CR LF, and the README (which has Japanese in it)
# with a byte order mark.
perl -pe 's/\n/\r\n/' "$src/LICENSE" >"$zip/LICENSE.txt"
{
  printf '\xef\xbb\xbf'
  perl -pe 's/\n/\r\n/' "$src/packaging/windows-readme.txt"
} >"$zip/README.txt"
python3 "$src/tools/notices.py" --map "$work/windows/varneshika.map" --title "varneshika $version for Windows" \
  --text "$work/windows/notices.txt" >/dev/null
perl -pe 's/\n/\r\n/' "$work/windows/notices.txt" >"$zip/THIRD-PARTY-NOTICES.txt"
# A zip holds each file's mode and local time (hence TZ=UTC); -X leaves out
# owners and the extra time fields.
chmod 0644 "$zip"/*
touch -d "@$SOURCE_DATE_EPOCH" "$zip"/*
(cd "$zip/.." && zip -X -D -9 -q "$out/$name-windows-x86_64.zip" \
  "$name-windows-x86_64"/{varneshika.exe,README.txt,LICENSE.txt,THIRD-PARTY-NOTICES.txt})

echo "== the web page"
# (emcmake says on stderr what it runs.)
offline emcmake cmake -S "$src" -B "$work/web" >"$work/web-configure.log" 2>&1 ||
  { cat "$work/web-configure.log"; exit 1; }
offline cmake --build "$work/web" -j "$jobs" >/dev/null
cp "$work/web/varneshika.html" "$out/$name.html"
# The same page for a static host, with its manifest, icons and service worker.
offline node "$src/tools/web_zip.mjs" "$out/$name.html" "$version" "$out/$name-web.zip"

echo "== lintian"
for arch in "${debs[@]}"; do
  deb="$out/varneshika_${version}_$arch.deb"
  if ! report=$(lintian --fail-on error,warning --pedantic "$deb" 2>&1); then
    printf '%s\n' "$report"
    echo "lintian: $(basename "$deb") has errors or warnings"
    exit 1
  fi
  printf '%s\n' "$report" | grep -v 'running with root privileges' || true
  echo "lintian --pedantic: $(basename "$deb"): clean"
done
# The AppStream metainfo, as software centres read it (the RPMs hold the same).
metainfo=$(compgen -G "$work/unpacked-amd64/usr/share/metainfo/*.metainfo.xml")
appstreamcli validate --pedantic --no-net "$metainfo" >/dev/null ||
  { appstreamcli validate --pedantic --no-net "$metainfo"; echo "appstream: $(basename "$metainfo") fails"; exit 1; }
appstream-util validate-relax --nonet "$metainfo" >/dev/null ||
  { appstream-util validate-relax --nonet "$metainfo"; echo "appstream: $(basename "$metainfo") fails"; exit 1; }
echo "appstream: $(basename "$metainfo") passes appstreamcli validate --pedantic and appstream-util validate-relax"

echo "== hardening"
# RELRO and a stack that is not executable (hardening-check does not look at
# the stack).
elf_checks() {
  local headers stack
  headers=$(readelf -lW "$1")
  grep -q '^ *GNU_RELRO ' <<<"$headers" || { echo "hardening: $1 has no RELRO"; exit 1; }
  stack=$(awk '$1 == "GNU_STACK" { print $7 }' <<<"$headers")
  [ "$stack" = RW ] || { echo "hardening: $1 has a stack that is '$stack', not RW"; exit 1; }
}
# What hardening-check cannot find, and why, is told in docs/release.md: its
# control flow marks, and the calls it lists as unchecked, which are these;
# any other unchecked call stops the release.
known_unchecked=(read memcpy poll memmove memset)
dynamic_games=()
for arch in "${debs[@]}"; do
  dynamic_games+=("the $arch package:$work/unpacked-$arch/usr/games/varneshika")
done
for toolchain in $(rows check); do
  dynamic_games+=("$toolchain (check build):$work/check-$toolchain/stage/games/varneshika")
done
for entry in "${dynamic_games[@]}"; do
  label=${entry%%:*}
  game=${entry#*:}
  # (objdump says on stderr that it cannot disassemble a foreign binary,
  # which hardening-check does only to look for x86's stack clash probes.)
  report=$(hardening-check --nofortify --nocfprotection --verbose "$game" 2>/dev/null) ||
    { printf '%s\n' "$report"; echo "hardening-check: $label fails"; exit 1; }
  unchecked=$(printf '%s\n' "$report" | sed -n 's/^\tunprotected: //p' | sort | tr '\n' ' ')
  others=$(tr ' ' '\n' <<<"$unchecked" | grep -vx -e '' "${known_unchecked[@]/#/-e}" | tr '\n' ' ' || true)
  [ -z "$others" ] || { echo "hardening: unchecked libc calls in $label: $others"; exit 1; }
  elf_checks "$game"
  echo "hardening-check: $label: passes"
done
# A static binary: static-pie, asking for no loader and no library, with a
# stack that is not executable; nothing of glibc inside (its link map has
# none, and no glibc text), and no heavier than the limit. Why hardening-check
# cannot see into it, and why no RELRO is asked of it: docs/release.md.
limit=$(setting linux-musl VARNESHIKA_SIZE_LIMIT)
for toolchain in $(rows static); do
  binary=$(static_game "$toolchain")
  label="$name-$(setting "$toolchain" VARNESHIKA_DOWNLOAD)"
  headers=$(readelf -lW "$binary")
  ! grep -q '^ *INTERP ' <<<"$headers" || { echo "static: $label asks for a program interpreter"; exit 1; }
  ! readelf -dW "$binary" | grep -q '(NEEDED)' || { echo "static: $label needs a shared library"; exit 1; }
  readelf -dW "$binary" | grep -q '(FLAGS_1).*PIE' || { echo "static: $label is not static-pie"; exit 1; }
  [ "$(awk '$1 == "GNU_STACK" { print $7 }' <<<"$headers")" = RW ] || { echo "static: $label has an executable stack"; exit 1; }
  ! python3 "$src/tools/notices.py" --map "$work/static-$toolchain/varneshika.map" | grep -q 'GNU C Library' ||
    { echo "static: $label's link map names a glibc piece"; exit 1; }
  ! grep -aq -e 'GLIBC_2\.' -e 'GNU C Library' "$binary" || { echo "static: $label holds glibc's text"; exit 1; }
  size=$(stat -c %s "$binary")
  ((size <= limit)) || { echo "static: $label weighs $size bytes, more than $limit"; exit 1; }
  echo "static: $label: static-pie, no loader, no library, no glibc, $size bytes (at most $limit)"
done
exe="$zip/varneshika.exe"
header=$(x86_64-w64-mingw32-objdump -p "$exe")
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
  grep -qw "$flag" <<<"$header" || { echo "hardening: the .exe lacks $flag"; exit 1; }
done
grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970$' <<<"$header" ||
  { echo "windows: the .exe's header time is not 0: $(grep '^Time/Date' <<<"$header")"; exit 1; }
# The version resource's strings (UTF-16) and the manifest, as Windows reads them.
python3 - "$exe" "$version" <<'EOF'
import sys
exe, version = sys.argv[1], sys.argv[2]
data = open(exe, 'rb').read()
def string(key, value):
    return (key + '\0').encode('utf-16-le') in data and (value + '\0').encode('utf-16-le') in data
for key, value in (('ProductName', 'varneshika trial edition'), ('FileVersion', version),
                   ('ProductVersion', version), ('OriginalFilename', 'varneshika.exe')):
    if not string(key, value):
        sys.exit(f'windows: the .exe has no version resource saying {key} {value}')
for mark in (b'level="asInvoker"', b'<supportedOS Id='):
    if mark not in data:
        sys.exit(f'windows: the .exe has no manifest with {mark.decode()}')
EOF
echo "windows: the .exe has ASLR (high entropy), DEP, its version resource and manifest, and a header time of 0"

echo "== notices: each download carries those of what its link put in it"
for toolchain in $(rows static); do
  python3 "$src/tools/notices.py" --map "$work/static-$toolchain/varneshika.map" --verify "$(dirname "$(static_game "$toolchain")")/THIRD-PARTY-NOTICES.txt"
  echo "  (the $(setting "$toolchain" VARNESHIKA_DOWNLOAD) archive: THIRD-PARTY-NOTICES.txt)"
done
python3 "$src/tools/notices.py" --map "$work/windows/varneshika.map" --verify "$zip/THIRD-PARTY-NOTICES.txt"
echo "  (the .exe: THIRD-PARTY-NOTICES.txt in the zip)"
for arch in "${debs[@]}"; do
  python3 "$src/tools/notices.py" --map "$work/package-$arch/varneshika.map" \
    --verify "$work/unpacked-$arch/usr/share/doc/varneshika/copyright"
  echo "  (the $arch package: its copyright file)"
done
python3 "$src/tools/notices.py" --trace "$work/web/varneshika.trace" --page "$work/web/varneshika.html" \
  --bundle "xterm.js=$src/web/vendor/xterm/bundled-sources.txt" --verify "$out/$name.html"
echo "  (the page: its footer's notices)"

# The games played and the tests, unless this release is made only to compare its bytes.
if $tests; then
  echo "== a whole run of every binary, through a pipe"
  keys="$src/tests/transcripts/full_run.keys"
  expected="$work/full_run.out"
  "$work/unpacked-amd64/usr/games/varneshika" <"$keys" >"$expected"
  # The transcript is UTF-8 after its first line, with a line break of its own at the end.
  tail -n +2 "$src/tests/transcripts/full_run.txt" | head -c -1 >"$work/full_run.txt"
  iconv -f CP932 -t UTF-8 "$expected" | cmp -s - "$work/full_run.txt" ||
    { echo "the amd64 package's game does not play as tests/transcripts/full_run.txt says"; exit 1; }
  # plays LABEL COMMAND...: the run of COMMAND is the amd64 package's, byte for byte.
  plays() {
    local label=$1
    shift
    "$@" <"$keys" | cmp -s - "$expected" || { echo "$label: its run differs from the x86_64 build's"; exit 1; }
    echo "$label: the same $(wc -c <"$expected") bytes as the x86_64 build"
  }
  # run TOOLCHAIN: how to start a game of that target here (qemu, and for a
  # dynamic one the target's libraries).
  run() {
    local qemu triple
    qemu=$(setting "$1" VARNESHIKA_QEMU)
    triple=$(setting "$1" VARNESHIKA_TRIPLE)
    [ -z "$qemu" ] || { echo "$qemu"; [ "$2" = static ] || echo "-L /usr/$triple"; }
  }
  foreign=()
  for row in "${targets[@]}"; do
    read -r toolchain kind <<<"$row"
    arch=$(setting "$toolchain" VARNESHIKA_DEBIAN_ARCH)
    case $kind in
      package) game="$work/unpacked-$arch/usr/games/varneshika" label="the $arch package" ;;
      static) game=$(static_game "$toolchain") label="$name-$(setting "$toolchain" VARNESHIKA_DOWNLOAD)" ;;
      check) game="$work/check-$toolchain/stage/games/varneshika" label="$toolchain, big-endian" ;;
    esac
    launcher=$(run "$toolchain" "$kind" | paste -sd ' ' -)
    # shellcheck disable=SC2086
    plays "$label${launcher:+ (qemu)}" $launcher "$game"
    if [ -n "$launcher" ] || [ "$kind" = static ]; then
      foreign+=("$label|${launcher:+$launcher }$game")
    fi
  done
  # The .exe writes the same bytes with CR LF line ends to a pipe.
  WINEPREFIX=$(mktemp -d)
  export WINEPREFIX WINEDEBUG=-all
  trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
  # The prefix is whole only once wineboot's server has finished with it.
  wine wineboot >/dev/null 2>&1
  wineserver -w
  { wine "$exe" <"$keys" >"$work/exe.out" && perl -pe 's/\n/\r\n/' "$expected" | cmp - "$work/exe.out"; } ||
    { echo "the .exe (wine): its run differs from the x86_64 build's with CR LF"; exit 1; }
  echo "the .exe (wine): the same bytes, with CR LF line ends"

  echo "== the native tests, built from the source archive with no network"
  offline cmake -S "$src" -B "$work/tests" >/dev/null
  offline cmake --build "$work/tests" -j "$jobs" >/dev/null
  offline ctest --test-dir "$work/tests" --no-tests=error -j "$jobs" >"$work/tests.log" 2>&1 ||
    { cat "$work/tests.log"; echo "the native tests fail"; exit 1; }
  grep -h 'tests passed' "$work/tests.log"

  echo "== the play tests, against the static binaries and, under qemu, the foreign games"
  # The end-to-end suite drives each game as it drives the build's own: step
  # by step, on pipes and a pseudo-terminal. The games are played side by
  # side, each suite cut into GoogleTest's shards, as many as there are cores
  # for each game.
  # Whether memory grows with a longer line is the code's own and is measured
  # on the build's game; under an emulator its 100 MB line takes minutes.
  shards=$(((jobs + ${#foreign[@]} - 1) / ${#foreign[@]}))
  players=()
  for index in "${!foreign[@]}"; do
    filter='*'
    case ${foreign[$index]#*|} in qemu-*) filter='-PosixFaults.NoMoreMemoryForALongerLine' ;; esac
    for ((shard = 0; shard < shards; shard++)); do
      VARNESHIKA_TEST_GAME=${foreign[$index]#*|} GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard GTEST_FILTER=$filter \
        "$work/tests/tests/play_tests" --gtest_brief=1 </dev/null >"$work/play-tests-$index-$shard.log" 2>&1 &
      players+=($!)
    done
  done
  for index in "${!foreign[@]}"; do
    label=${foreign[$index]%%|*}
    passed=0
    for ((shard = 0; shard < shards; shard++)); do
      log="$work/play-tests-$index-$shard.log"
      wait "${players[index * shards + shard]}" || { cat "$log"; echo "the play tests fail on $label"; exit 1; }
      passed=$((passed + $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$log")))
    done
    echo "$label: $passed tests in $shards shards, all passed"
  done

  echo "== the page's browser tests"
  if [ -n "$tested_page" ] && cmp -s "$tested_page" "$out/$name.html"; then
    echo "the page: the same bytes as $tested_page, whose browser tests passed"
  else
    ctest --test-dir "$work/web" --output-on-failure --no-tests=error -j "$jobs" >"$work/web-tests.log" ||
      { cat "$work/web-tests.log"; echo "the page: its browser tests fail"; exit 1; }
    echo "the page: its browser tests pass"
  fi
  # The web zip, served here and played offline in Chromium, with the page's
  # tests' own driver (npm's, which the tests above brought, or bring now).
  cmake --build "$work/web" --target varneshika_web_test_modules >"$work/web-modules.log" 2>&1 ||
    { cat "$work/web-modules.log"; exit 1; }
  node "$src/tools/web_zip_check.mjs" "$out/$name-web.zip" "$work/web/web/node_modules" "$keys" "$work/web/generated/texts.json"
else
  echo "== no game played and no test run (--no-tests)"
fi

echo "== RPMs, and a record of each download"
# The RPMs of the static programs, for the architectures that Fedora and
# openSUSE build for (32-bit ARM Fedora builds no more): rpmlint, no
# requirement, an install into a scratch root, and (with the tests) a play
# of the installed program.
for toolchain in $(rows static); do
  download=$(setting "$toolchain" VARNESHIKA_DOWNLOAD)
  case ${download#linux-} in
    x86_64 | aarch64) ;;
    *) continue ;;
  esac
  rpm=$("$src/tools/make_rpm.sh" "$work/static-$toolchain" "${download#linux-}" "$out")
  if $tests; then
    "$src/tools/rpm_check.sh" --play "$rpm"
  else
    "$src/tools/rpm_check.sh" "$rpm"
  fi
done
# What each download holds, as tools/notices.py finds it in its link, and
# where each piece came from (tools/sbom.py): an SPDX document beside each
# (all but the checksums, the signatures and the text files), then one
# buildinfo of what made them all.
sbom="$work/sbom"
mkdir -p "$sbom"
pieces() {
  local out=$1
  shift
  python3 "$src/tools/notices.py" "$@" --pieces "$sbom/$out.json" >/dev/null
}
pieces source --bundle "xterm.js=$src/web/vendor/xterm/bundled-sources.txt" \
  --bundle budoux=<(cd "$src/third_party/budoux" && ls)
for arch in "${debs[@]}"; do
  pieces "deb-$arch" --map "$work/package-$arch/varneshika.map"
done
for toolchain in $(rows static); do
  pieces "static-$toolchain" --map "$work/static-$toolchain/varneshika.map"
done
pieces windows --map "$work/windows/varneshika.map"
pieces web --trace "$work/web/varneshika.trace" --page "$work/web/varneshika.html" \
  --bundle "xterm.js=$src/web/vendor/xterm/bundled-sources.txt"
for file in "$out"/*; do
  base=$(basename "$file")
  holds='' purpose=APPLICATION
  case $base in
    SHA256SUMS* | *.txt) continue ;;
    "$name.tar.gz") holds=source purpose=SOURCE ;;
    *.deb) holds=deb-${base##*_} holds=${holds%.deb} purpose=INSTALL ;;
    "$name-windows-"*) holds=windows ;;
    "$name.html" | "$name-web.zip") holds=web ;;
    *)
      for toolchain in $(rows static); do
        download=$(setting "$toolchain" VARNESHIKA_DOWNLOAD)
        case $base in
          "$name-$download" | "$name-$download".*) holds=static-$toolchain ;;
          "$name-1.${download#linux-}.rpm") holds=static-$toolchain purpose=INSTALL ;;
        esac
      done
      ;;
  esac
  [ -n "$holds" ] || { echo "release: nothing says what $base holds, for its SPDX document"; exit 1; }
  python3 "$src/tools/sbom.py" spdx "$file" "$file.spdx.json" --version "$version" --purpose "$purpose" \
    --pieces "$sbom/$holds.json" --npm "xterm.js=$src/web/vendor/xterm/PACKAGE" \
    --deb-file "emscripten=$(command -v em++)" --in-source budoux=third_party/budoux
done
documents=("$out"/*.spdx.json)
python3 "$src/tools/sbom.py" check "${documents[@]}"
# The builds' compilers, linkers, archivers and Python, the tools that made or
# packed the files, emscripten's LLVM and binaryen, and what the documents name.
made_by=()
for build in "${debs[@]/#/package-}" $(rows static | sed 's/^/static-/') windows web; do
  made_by+=(--build "$work/$build")
done
llvm=$(em-config LLVM_ROOT)
for tool in cmake gzip zip dpkg-deb rpmbuild node chromium wasm-opt "$llvm/clang-$(em-config CLANG_ADD_VERSION)" \
  "$llvm/wasm-ld-$(em-config LLVM_ADD_VERSION)"; do
  made_by+=(--tool "$(command -v "$tool")")
done
# (And the font that the web zip's icons are drawn in.)
made_by+=(--tool "$(fc-match -f '%{file}' 'VL Gothic')")
python3 "$src/tools/sbom.py" buildinfo "$out/$name.buildinfo" --version "$version" "${made_by[@]}" \
  "${documents[@]/#/--spdx=}"
echo "${#documents[@]} SPDX documents, checked, and $name.buildinfo"

# The key beside the downloads, and the release's page of them all.
cp "$root/packaging/release-key.pub" "$out/release-key.pub"
python3 "$src/tools/release_page.py" write "$out" "$version"
(cd "$out" && sha256sum -- * >SHA256SUMS)
chmod 0644 "$out"/*
python3 "$src/tools/release_page.py" check "$out"

# Signatures over SHA256SUMS, each checked with the key's public half; the
# files signed stay as they are.
if [ -n "${RELEASE_MINISIGN_KEY:-}" ] || [ -n "${RELEASE_GPG_KEY:-}" ]; then
  echo "== signatures"
  sums=$(sha256sum "$out/SHA256SUMS")
  "$src/tools/sign.sh" "$out/SHA256SUMS" "varneshika $version"
  [ "$(sha256sum "$out/SHA256SUMS")" = "$sums" ] || { echo "release: signing changed SHA256SUMS"; exit 1; }
  chmod 0644 "$out"/SHA256SUMS.*
fi
# The repositories, signed with the OpenPGP key, and checked with its public
# half as release-key.pub holds a key (the same when it is the published one).
if [ -n "${RELEASE_GPG_KEY:-}" ]; then
  echo "== the apt and dnf repositories"
  "$src/tools/make_repositories.sh" "$out"
  signing="$work/signing-key.pub"
  { sed '/^-----BEGIN PGP PUBLIC KEY BLOCK-----$/,$d' "$out/release-key.pub"; gpg --batch --armor --export "$RELEASE_GPG_KEY"; } >"$signing"
  if $tests; then
    offline "$src/tools/repository_check.sh" --play "$out" "$signing"
  else
    offline "$src/tools/repository_check.sh" "$out" "$signing"
  fi
fi
python3 "$src/tools/news.py" "$src/NEWS.md" "$version" --notes >"$work/release-notes.txt"
mv "$out" "$root/dist"
echo "== dist/"
(cd "$root/dist" && ls -l && cat SHA256SUMS)
[ ! -d "$root/dist/apt" ] || (cd "$root/dist" && find apt rpm -type f | sort)
echo "== release notes (NEWS.md), in $work/release-notes.txt"
cat "$work/release-notes.txt"

if $tag; then
  "$root/tools/release_tag.sh" "$version" "$work/release-notes.txt"
fi
