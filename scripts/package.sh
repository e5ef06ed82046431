#!/usr/bin/env bash
# Builds the Debian package dist/poi-konverter_<version>_<arch>.deb with
# CPack, with Debian's build flags, and checks it with lintian.
#   scripts/package.sh            build and check
#   scripts/package.sh --install  then install it, run poiconv --version from
#                                 it and remove it again (as root)
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1-}" in
  "" | --install) ;;
  *) echo "Aufruf: scripts/package.sh [--install]" >&2; exit 2 ;;
esac

scripts/install-deps.sh
build=build-deb
# Debian's hardening flags, all of them: fortified functions, stack
# protector, RELRO with immediate binding.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOI_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --parallel 2
rm -rf "$build/cpack"
cpack --config "$build/CPackConfig.cmake" -B "$PWD/$build/cpack"
mkdir -p dist
deb=$(find "$build/cpack" -maxdepth 1 -name '*.deb' -print -quit)
cp "$deb" dist/
deb="dist/$(basename "$deb")"
echo "Gebaut: $deb"

# Errors fail; warnings and notes are shown.
lintian --fail-on error --info "$deb"

if [ "${1-}" = --install ]; then
  tests/packaging/package_test.sh "$deb" "$(dpkg-deb -f "$deb" Version)"
fi
