#!/usr/bin/env bash
# Starts the window under Xvfb and saves two pictures: the first record of
# examples/pois.csv in a browse run, and the about box open over the window.
#   scripts/screenshot.sh [PICTURE [ABOUT_PICTURE]]
#   defaults: docs/screenshot.png docs/about.png
set -euo pipefail
cd "$(dirname "$0")/.."
picture="${1:-docs/screenshot.png}"
about="${2:-docs/about.png}"

scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel 2 --target poi-screenshot
mkdir -p "$(dirname "$picture")" "$(dirname "$about")"
screen=(-a -s "-screen 0 1024x768x24")
xvfb-run "${screen[@]}" build/bin/poi-screenshot "$picture" examples/pois.csv
xvfb-run "${screen[@]}" build/bin/poi-screenshot --about "$about"
echo "Gespeichert: $picture $about"
