#!/usr/bin/env bash
# Our .osm and .osm.pbf output as other OSM tools read it: osmium counts
# every node, GDAL's OSM driver finds them as points with their names.
# Skipped (exit 77) when neither tool is installed.
set -euo pipefail
poiconv=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v osmium >/dev/null || command -v ogrinfo >/dev/null || { echo "neither osmium nor ogrinfo"; exit 77; }

"$poiconv" "$data/golden/pois.csv" "$work/pois.osm"
"$poiconv" "$data/golden/pois.csv" "$work/pois.osm.pbf"
records=$(grep -c . "$data/golden/pois.csv")

for f in pois.osm pois.osm.pbf; do
  if command -v osmium >/dev/null; then
    info=$(osmium fileinfo -e "$work/$f")
    echo "$info" | grep -q "Number of nodes: $records\$" || { echo "osmium on $f:"; echo "$info"; exit 1; }
    echo "$info" | grep -q "generator=poiconv" || { echo "no generator in $f"; exit 1; }
  fi
  if command -v ogrinfo >/dev/null; then
    info=$(ogrinfo -ro -q -sql "SELECT COUNT(*) FROM points WHERE name IS NOT NULL" "$work/$f")
    echo "$info" | grep -q "= $records\$" || { echo "ogrinfo on $f:"; echo "$info"; exit 1; }
  fi
done
echo "osmium and ogrinfo read $records nodes from .osm and .osm.pbf"
