#!/usr/bin/env bash
# Brings the terminal that the page embeds into web/vendor/xterm/ from its npm
# package (npm checks the package against the registry's checksum): the
# script that goes into the page (the package's ES module build, the smaller
# of its two), its styles, the licence, the list of source modules bundled in
# the script (from its source map, which the page does not carry, for the
# release's notices), and SHA256SUMS over them, which the page's build
# checks. Building the page needs none of npm.
# Usage: web/vendor/update_xterm.sh [PACKAGE@VERSION]   (default: the one in xterm/PACKAGE)
set -euo pipefail
here=$(cd "$(dirname "$0")/xterm" && pwd)
wanted=${1:-$(sed -n 1p "$here/PACKAGE")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent --json "$wanted" >pack.json && tar -xzf ./*.tgz)
package="$work/package"
integrity=$(node -p 'JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"))[0].integrity' "$work/pack.json")
rm -f "$here/xterm.js"
cp "$package/lib/xterm.mjs" "$package/css/xterm.css" "$package/LICENSE" "$here/"
# The map names each module from lib/: ../src/... is the package's src/.
node -e '
  const map = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  for (const source of map.sources) console.log(source.replace(/^(\.\.\/)+/, ""));
' "$package/lib/xterm.mjs.map" | LC_ALL=C sort >"$here/bundled-sources.txt"
printf '%s\n%s\n' "$wanted" "$integrity" >"$here/PACKAGE"
(cd "$here" && sha256sum PACKAGE LICENSE xterm.mjs xterm.css bundled-sources.txt >SHA256SUMS)
echo "web/vendor/xterm: $wanted ($integrity)"
