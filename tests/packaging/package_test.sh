#!/usr/bin/env bash
# Checks the Debian package: lintian finds no error, and it installs with
# dpkg -i, runs, and is removed with dpkg -r without leaving a file behind.
#   package_test.sh DEB VERSION        a package built by scripts/package.sh
#   package_test.sh BUILD_DIR VERSION  builds one first with CPack from a
#                                      build tree (the ctest test "package")
# Installing touches the system: it needs root and runs only when the
# package is not installed already. As a ctest test it runs only where
# CI=true or POI_PACKAGE_TEST=1 is set, so that developers' test runs on a
# shared machine leave its packages alone; otherwise it reports itself
# skipped (status 77).
set -euo pipefail
target=$1 version=$2
package=poi-konverter
skip=77

installed() { dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; }

work=$(mktemp -d /tmp/poi-package-XXXXXX)
trap 'rm -rf "$work"' EXIT

if [ -d "$target" ]; then
  if [ "${CI-}" != true ] && [ "${POI_PACKAGE_TEST-}" != 1 ]; then
    echo "übersprungen: nur mit CI=true oder POI_PACKAGE_TEST=1"
    exit $skip
  fi
  cpack --config "$target/CPackConfig.cmake" -B "$work" >/dev/null
  deb=$(find "$work" -maxdepth 1 -name '*.deb' -print -quit)
else
  deb=$target
fi
[ -f "$deb" ] || { echo "kein Paket: $deb" >&2; exit 1; }

[ "$(dpkg-deb -f "$deb" Package)" = "$package" ]
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ]

lintian --fail-on error "$deb"

if [ "$(id -u)" -ne 0 ]; then
  echo "übersprungen: dpkg -i braucht root"
  exit $skip
fi
if installed; then
  echo "übersprungen: $package ist schon installiert"
  exit $skip
fi

dpkg -i "$deb"
trap 'installed && dpkg -r "$package" >/dev/null; rm -rf "$work"' EXIT
files=$(dpkg-query -L "$package")
got=$(/usr/bin/poiconv --version)
[ "$got" = "poiconv $version" ] || { echo "poiconv --version: $got" >&2; exit 1; }
man -w poiconv >/dev/null
man -w poi-converter >/dev/null

dpkg -r "$package"
if installed; then
  echo "$package ist nach dpkg -r noch installiert" >&2
  exit 1
fi
left=0
while IFS= read -r f; do
  if [ -f "$f" ]; then
    echo "nach dpkg -r noch da: $f" >&2
    left=1
  fi
done <<<"$files"
[ $left -eq 0 ]
echo "$deb: installiert, läuft, entfernt"
