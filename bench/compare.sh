#!/usr/bin/env bash
# Times poiconv as it is against an earlier revision, on the same inputs,
# the two taking turns: the classic conversions (CSV→DAT, DAT→CSV, ASC→DAT,
# with and without Mercator) by CPU time, and GPX, KML and GeoJSON with ten
# properties per record by throughput. Writes bench/compare-results.md.
#
#   bench/compare.sh [--before REV] [--records N] [--runs R] [--dir DIR]
#
#   --before REV   the revision to compare with (default: the merge base
#                  with the last tagged release of the record's UTF-8 texts,
#                  56227fa)
#   --records N    POIs in the inputs (default 1000000)
#   --runs R       timed runs of each program per row (default 7)
#   --dir DIR      where data and the earlier build go (default /tmp/poi-compare)
#
# Never part of the tests or CI.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

before=56227fa
records=1000000
runs=7
dir=/tmp/poi-compare
while [ $# -gt 0 ]; do
  case $1 in
    --before) before=$2; shift 2 ;;
    --records) records=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    *) echo "bench/compare.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
say() { echo "== $*" >&2; }

scripts/install-deps.sh
mkdir -p "$dir"
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

say "building poiconv as it is (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target poiconv >/dev/null

say "building poiconv at $before ($dir/before)"
rm -rf "$dir/before-src"
git worktree add --force --detach "$dir/before-src" "$before" >/dev/null 2>&1 ||
  git -C "$dir/before-src" checkout --detach "$before" >/dev/null
cmake -S "$dir/before-src" -B "$dir/before" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOI_BUILD_GUI=OFF \
  -DPOI_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir/before" -j "$jobs" --target poiconv >/dev/null
git worktree remove --force "$dir/before-src" >/dev/null 2>&1 || true

c++ -std=c++17 -O2 -o "$dir/run_timer" bench/run_timer.cpp

say "generating $records POIs"
python3 bench/gen_pois.py --records "$records" --seed 4711 --csv "$dir/pois.csv" --asc "$dir/pois.asc" >/dev/null
build/bin/poiconv "$dir/pois.csv" "$dir/pois.dat"
python3 bench/compare.py --make-properties --csv "$dir/pois.csv" --geojson "$dir/props.geojson"
build/bin/poiconv "$dir/props.geojson" "$dir/props.gpx"
build/bin/poiconv "$dir/props.geojson" "$dir/props.kml"

python3 bench/compare.py --timer "$dir/run_timer" --work "$dir" --before "$dir/before/bin/poiconv" \
  --after "$root/build/bin/poiconv" --before-name "$before" --after-name "$(git rev-parse --short HEAD)" \
  --runs "$runs" --records "$records" --out bench/compare-results.md
cat bench/compare-results.md
