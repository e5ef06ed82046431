#!/usr/bin/env bash
# Renders the program's PNG icon from its SVG; run it after changing the SVG
# and commit both files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh librsvg2-bin
icons=packaging/icons
rsvg-convert --width 128 --height 128 --output "$icons/org.example.poikonverter-128.png" \
  "$icons/org.example.poikonverter.svg"
echo "Gespeichert: $icons/org.example.poikonverter-128.png"
