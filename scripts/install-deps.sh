#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Runs as root on a fresh Debian machine; does nothing when all are there.
#   scripts/install-deps.sh [PACKAGE...]   also the packages named, for a
#                                          script that needs more
#   scripts/install-deps.sh --core         only what building poiconv needs
set -euo pipefail

# What poiconv, the core and their build need.
core=(
  cmake ninja-build g++ pkg-config
  libxml2-dev libyajl-dev libutf8proc-dev libpcre2-dev
  libosmium2-dev libprotozero-dev zlib1g-dev libbz2-dev liblzma-dev libminizip-dev libexpat1-dev
)

if [ "${1:-}" = "--core" ]; then
  packages=("${core[@]}")
else
  # The window, the tests, the outside tools that judge our files, and the
  # package's checks.
  packages=(
    "${core[@]}"
    libgtest-dev osmium-tool
    libxml2-utils gdal-bin gpsbabel
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    xvfb xauth fonts-dejavu-core
    qt6-translations-l10n
    desktop-file-utils appstream shared-mime-info man-db groff-base bash-completion file
    dpkg-dev lintian
    "$@"
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
