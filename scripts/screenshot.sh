#!/usr/bin/env bash
# Starts the window under Xvfb, shows the first record of examples/pois.csv
# in a browse run and saves a picture of the window.
#   scripts/screenshot.sh [PICTURE]     default: docs/screenshot.png
set -euo pipefail
cd "$(dirname "$0")/.."
picture="${1:-docs/screenshot.png}"

scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel 2 --target poi-screenshot
mkdir -p "$(dirname "$picture")"
xvfb-run -a -s "-screen 0 1024x768x24" build/bin/poi-screenshot "$picture" examples/pois.csv
echo "Gespeichert: $picture"
