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

# DAT through .osm and .osm.pbf gives back the bytes that DAT to DAT gives
# (the DAT reader itself keeps only the low byte of a wide unit).
"$poiconv" "$data/golden/pois.dat" "$work/same.dat" 2>/dev/null
for f in mid.osm mid.osm.pbf; do
  "$poiconv" "$data/golden/pois.dat" "$work/$f" 2>/dev/null
  "$poiconv" "$work/$f" "$work/back.dat" 2>/dev/null
  cmp "$work/same.dat" "$work/back.dat" || { echo "pois.dat through $f changed"; exit 1; }
done

command -v osmium >/dev/null || { echo "no osmium: tags not compared"; exit 0; }

# The tags of the objects of an OSM file that match an extended regex on
# their OPL line: each object's tags sorted on one line, and the lines
# sorted, since OSM gives neither order a meaning. A third argument is a
# tag to leave out.
tag_sets() {
  osmium cat -f opl "$1" | grep -E "$2" | sed -E 's/.* T([^ ]*).*/\1/' |
    while IFS= read -r tags; do
      tr ',' '\n' <<<"$tags" | { grep -vxF "${3:-}" || true; } | LC_ALL=C sort | paste -sd, -
    done | LC_ALL=C sort
}

# Every tag of every POI comes through, from XML and from a PBF that osmium
# wrote: the named nodes, and with --areas the closed way and the
# multipolygon, whose "type" tag names the relation, not the place.
fixture=$data/osm/tags.osm
osmium cat "$fixture" -o "$work/tags.osm.pbf"
named_nodes='^n-?[0-9]+ .* T(.*,)?name='
nodes=$(tag_sets "$fixture" "$named_nodes")
areas=$(tag_sets "$fixture" "$named_nodes|^(w100|r300) " type=multipolygon)
for in in "$fixture" "$work/tags.osm.pbf"; do
  for out in tags.osm tags-out.osm.pbf; do
    for option in "" --areas; do
      "$poiconv" $option "$in" "$work/$out"
      expected=$([ -n "$option" ] && echo "$areas" || echo "$nodes")
      got=$(tag_sets "$work/$out" '^n')
      [ "$got" = "$expected" ] ||
        { echo "tags of $in to $out $option:"; diff <(echo "$expected") <(echo "$got"); exit 1; }
      osmium fileinfo -e "$work/$out" | grep -q "Number of nodes: $(grep -c . <<<"$expected")\$" ||
        { echo "osmium fileinfo on $out $option:"; osmium fileinfo -e "$work/$out"; exit 1; }
    done
  done
done
echo "every tag of $(grep -c . <<<"$areas") POIs through .osm and .osm.pbf, as osmium reads them"
