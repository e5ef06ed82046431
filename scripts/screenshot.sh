#!/usr/bin/env bash
# Starts the window under Xvfb and saves four pictures: the first record of
# examples/pois.csv in a browse run, the about box open over the window,
# the dialog "Konvertieren (alle Formate)" with its preview, and the map of
# the example, offline with the outline shipped.
#   scripts/screenshot.sh [PICTURE [ABOUT_PICTURE]]
#   defaults: docs/screenshot.png docs/about.png; always docs/dialog.png docs/map.png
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
xvfb-run "${screen[@]}" build/bin/poi-screenshot --dialog docs/dialog.png examples/pois.csv
xvfb-run "${screen[@]}" build/bin/poi-screenshot --map docs/map.png examples/pois.csv
echo "Gespeichert: $picture $about docs/dialog.png docs/map.png"
