#!/usr/bin/env bash
# The map with many points: frames drawn with Qt's raster engine into a
# 1024 x 768 picture at several views, the memory per point, and the time
# to read a file's points as the map window does. Writes
# bench/map-results.md.
#
#   bench/map.sh [--points N] [--big-points M] [--frames F] [--dir DIR]
#
#   --points N      points of the frame benchmark (default 1000000)
#   --big-points M  points of the memory check (default 10000000)
#   --frames F      frames per view (default 30)
#   --dir DIR       where the data goes (default /tmp/poi-map-bench)
#
# Builds Release if needed. Never part of the tests or CI.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

points=1000000
big_points=10000000
frames=30
dir=/tmp/poi-map-bench
while [ $# -gt 0 ]; do
  case $1 in
    --points) points=$2; shift 2 ;;
    --big-points) big_points=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    *) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done

scripts/install-deps.sh time >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target poi-map-bench poiconv >/dev/null
bench=$root/build/bin/poi-map-bench
export QT_QPA_PLATFORM=offscreen
mkdir -p "$dir"
python3 bench/gen_pois.py --records "$points" --csv "$dir/pois.csv" >/dev/null
build/bin/poiconv "$dir/pois.csv" "$dir/pois.gpx" 2>/dev/null

peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }

{
  echo "# The map with many points"
  echo
  echo "\`bench/map.sh\` on $(nproc) cores, $(date -u +%Y-%m-%d), load before the run: $(cut -d' ' -f1 /proc/loadavg)."
  echo "Frames are drawn offscreen into a 1024 x 768 picture with Qt's raster engine, the outline shipped"
  echo "as the background and the Germany box on; $frames frames per view, median and longest."
  echo
  echo "## $points points"
  echo
  echo '```'
  "$bench" "$points" "$frames" 2>/dev/null
  echo '```'
  echo
  echo "## $big_points points"
  echo
  echo '```'
  "$bench" "$big_points" 5 2>/dev/null
  echo '```'
  echo
  echo "Peak resident set of that run: $(( $(peak "$bench" "$big_points" 1) / 1024 )) MB."
  echo
  echo "## Reading the points of a file, $points POIs"
  echo
  echo '```'
  for f in pois.csv pois.gpx; do echo "$f: $("$bench" --read "$dir/$f" 2>/dev/null)"; done
  echo '```'
} | tee bench/map-results.md
