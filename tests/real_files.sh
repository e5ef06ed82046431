#!/usr/bin/env bash
# Files that other programs wrote, as Debian's packages ship them (listed
# with their sources and licences in real/SOURCES.md), read by poiconv and
# by GDAL: both find the same points, with the same names, at the same
# positions to 1e-7 degrees, and poiconv passes on the properties that GDAL
# reads.
#   real_files.sh POICONV REAL
set -uo pipefail
poiconv=$1
real=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Reads GeoJSON, a FeatureCollection per line or a text sequence, on stdin
# and prints one line per point: name, longitude and latitude to 1e-7, and
# the properties named in $1 (comma-separated) as JSON. A MultiPoint and
# the points of a GeometryCollection are one line each, as poiconv takes
# them; other geometries are no point. The lines are sorted, since GDAL
# gives a KML file's folders one by one.
points() {
  python3 -c '
import json, sys
keys = [k for k in sys.argv[1].split(",") if k]
def features(text):
    for line in text.replace("\x1e", "\n").split("\n"):
        if line.strip():
            f = json.loads(line)
            yield from f["features"] if f.get("type") == "FeatureCollection" else [f]
def positions(g):
    if not g:
        return
    if g["type"] == "Point" and g["coordinates"]:
        yield g["coordinates"]
    elif g["type"] == "MultiPoint":
        yield from g["coordinates"]
    elif g["type"] == "GeometryCollection":
        for part in g["geometries"]:
            yield from positions(part)
lines = []
for f in features(sys.stdin.read()):
    p = f.get("properties") or {}
    if "osm_id" in p:  # GDAL names an OSM node by its number alone
        p["@id"] = "node/" + p["osm_id"]
    name = p.get("name", p.get("Name"))
    for lon, lat, *_ in positions(f.get("geometry")):
        extra = "".join("|%s=%s" % (k, json.dumps(p.get(k), ensure_ascii=False)) for k in keys)
        lines.append("%s|%.7f|%.7f%s" % ("" if name is None else name, lon, lat, extra))
print("\n".join(sorted(lines)))' "${1:-}"
}

# What GDAL reads from $1: every layer, or the layers given after it, as
# GeoJSON with all digits (GeoJSONSeq would round to 7 decimals). Options
# for the source (-oo, -where) go in GDAL_OPTS.
gdal_features() {
  local source=$1
  shift
  local layers=("$@")
  if [ ${#layers[@]} -eq 0 ]; then
    mapfile -t layers < <(ogrinfo -ro -q "${GDAL_OO[@]}" "$source" | sed -E 's/^[0-9]+: //; s/ \([^()]*\)$//')
  fi
  for layer in "${layers[@]}"; do
    ogr2ogr -f GeoJSON /vsistdout/ "${GDAL_OO[@]}" "$source" "$layer" "${GDAL_WHERE[@]}" 2>>"$work/gdal-err" |
      tr -d '\n' | sed 's/$/\n/'
  done
}

# Compares poiconv's points from $1 (with the options in POI_OPTS) with
# GDAL's from the source and layers after it; KEYS names properties that
# must come through with GDAL's values.
compare() {
  local input=$1
  shift
  local what="$input${POI_OPTS[*]:+ ${POI_OPTS[*]}}"
  local path=$real/$input ours theirs
  [ "${input#/}" = "$input" ] || path=$input
  ours=$("$poiconv" "${POI_OPTS[@]}" "$path" - --to geojsonseq 2>"$work/err" | points "$KEYS")
  local status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || fail "poiconv $what: exit status $status: $(head -c 1000 "$work/err")"
  theirs=$(gdal_features "$@" | points "$KEYS")
  [ -n "$theirs" ] || [ -z "$ours" ] || fail "GDAL read no point from $1: $(head -c 500 "$work/gdal-err")"
  if [ "$ours" != "$theirs" ]; then
    fail "$what: poiconv and GDAL differ (< poiconv, > GDAL):"$'\n'"$(diff <(echo "$ours") <(echo "$theirs") | head -20)"
  else
    echo "$what: $(grep -c . <<<"$ours") points as GDAL's"
  fi
}

# Each case: the options for poiconv and GDAL set before compare.
POI_OPTS=()
GDAL_OO=()
GDAL_WHERE=()
KEYS=

# GPX: GDAL keeps waypoints, route points and track points in layers of
# their own; poiconv takes waypoints, and the others with --gpx-points.
# This file, as a Garmin device's track came through GPSBabel, has two
# tracks and no waypoint: poiconv says where its points are.
compare gpx/test_trk2.gpx "$real/gpx/test_trk2.gpx" waypoints
grep -qF -- "--gpx-points" "$work/err" || fail "gpx/test_trk2.gpx: no hint at --gpx-points: $(cat "$work/err")"
POI_OPTS=(--gpx-points trkpt)
KEYS=ele
compare gpx/test_trk2.gpx "$real/gpx/test_trk2.gpx" track_points
POI_OPTS=()
KEYS=

# KML: placemarks at any depth of folders, which GDAL makes layers; its
# points against ours, and GDAL's other geometries are skipped, as we skip
# them without --areas. GDAL (its LIBKML driver) reads KMZ too, and a
# placemark's <TimeStamp> and <TimeSpan> as timestamp, begin and end.
KEYS=timestamp,begin,end
for input in kml/kmlsamples.kml kml/time.kml kml/behaim1492.kml kml/complete_tour_example.kml kml/figuren.kmz; do
  compare "$input" "$real/$input"
done
# time.kml has a time in every placemark: the comparison above is no
# comparison of two nulls.
[ "$("$poiconv" "$real/kml/time.kml" - --to geojsonseq 2>/dev/null | grep -c '"timestamp":"2007-')" -gt 0 ] ||
  fail "kml/time.kml: no timestamp read"
KEYS=
# A tour whose placemarks appear as it plays: each is created by an
# <Update> of the tour, which GDAL does not follow, so GDAL gets them as a
# plain document. The <Placemark targetId> of a <Change> only restyles one
# of them.
python3 - "$real/kml/osm-tour.kml" "$work/tour-placemarks.kml" <<'PY'
import sys
import xml.etree.ElementTree as ET
kml = "{http://www.opengis.net/kml/2.2}"
ET.register_namespace("", kml[1:-1])
document = ET.Element(kml + "Document")
for create in ET.parse(sys.argv[1]).iter(kml + "Create"):
    document.extend(create.iter(kml + "Placemark"))
root = ET.Element(kml + "kml")
root.append(document)
ET.ElementTree(root).write(sys.argv[2], encoding="UTF-8", xml_declaration=True)
PY
compare kml/osm-tour.kml "$work/tour-placemarks.kml"
# A <Change> is no placemark without geometry, so the tour converts
# without a warning.
"$poiconv" --strict "$real/kml/osm-tour.kml" "$work/tour.geojson" 2>"$work/err" ||
  fail "poiconv --strict kml/osm-tour.kml: $(head -c 500 "$work/err")"
# With --areas every placemark with a geometry is one record: as many as
# GDAL has features with a geometry that is no point. GDAL also makes a
# GroundOverlay's box a polygon; an overlay is no placemark.
for input in kml/kmlsamples.kml kml/complete_tour_example.kml; do
  ours=$("$poiconv" --areas "$real/$input" - --to geojsonseq 2>"$work/err" | tr '\036' '\n' | grep -c .)
  mapfile -t layers < <(ogrinfo -ro -q "$real/$input" | sed -E 's/^[0-9]+: //; s/ \([^()]*\)$//' | grep -vx 'Ground Overlays')
  theirs=$(gdal_features "$real/$input" "${layers[@]}" | python3 -c '
import json, sys
n = 0
for line in sys.stdin:
    for f in json.loads(line)["features"]:
        g = f["geometry"]
        if g and g["type"] not in ("Point", "MultiPoint", "GeometryCollection"):
            n += 1
print(n)')
  plain=$("$poiconv" "$real/$input" - --to geojsonseq 2>/dev/null | tr '\036' '\n' | grep -c .)
  [ "$ours" -eq $((plain + theirs)) ] ||
    fail "$input --areas: $ours records, not $plain points and $theirs lines and areas: $(head -c 500 "$work/err")"
done

# GeoJSON: Point and MultiPoint features; a null geometry and a line are
# no POI for either. The cycle hire stations from OSM have null in many
# properties, which must stay null, and numbers kept as text by the file.
KEYS=osm_id,capacity,cyclestreets_id,description
compare geojson/cycle_hire_osm.geojson "$real/geojson/cycle_hire_osm.geojson"
# So do they through our KML, GPX and table and back: null is no value in
# KML and a table, and never the text "null"; a name or description that is
# null is none.
for to in kml gpx table; do
  # The table with every digit, not the five decimals of its text form.
  "$poiconv" "$real/geojson/cycle_hire_osm.geojson" "$work/cycle.$to" --to $to --precision full 2>/dev/null ||
    fail "poiconv cycle_hire_osm.geojson to $to"
  POI_OPTS=(--from $to)
  compare "$work/cycle.$to" "$real/geojson/cycle_hire_osm.geojson"
done
POI_OPTS=()
KEYS=CITY_NAME,POP_RANK
compare geojson/cities.geojson "$real/geojson/cities.geojson"
KEYS=
compare geojson/null_geom.geojson "$real/geojson/null_geom.geojson"
compare geojson/berlin-feature-collection.geojson "$real/geojson/berlin-feature-collection.geojson"
# The area of Berlin as one point with --areas, and inside the area's
# bounding box, as GDAL gives it.
out=$("$poiconv" --areas "$real/geojson/berlin-feature-collection.geojson" - --to geojsonseq 2>&1 | points)
extent=$(ogrinfo -ro -al -so "$real/geojson/berlin-feature-collection.geojson" | sed -n 's/^Extent: //p' | tr -d '(),-' | tr -s ' ')
python3 - "$out" "$extent" <<'PY' || fail "berlin --areas: '$out' not one point inside $extent"
import sys
lines = sys.argv[1].splitlines()
w, s, e, n = map(float, sys.argv[2].split())
assert len(lines) == 1 and lines[0].startswith("Berlin|"), lines
lon, lat = map(float, lines[0].split("|")[1:3])
assert w < lon < e and s < lat < n
PY

# OSM: poiconv takes the nodes with a name; GDAL's points layer holds the
# nodes with tags, and its name field the name. GDAL reads no bzip2, so it
# gets the unpacked file; the PBF is the same extract.
GDAL_WHERE=(-where "name IS NOT NULL")
KEYS=@id
for input in osm/karlsruhe.osm.bz2 osm/karlsruhe.osm.pbf osm/West-Oakland.osm.bz2 osm/overpass.osm \
  osm/planet_10.068_48.135_10.071_48.137.osm; do
  source=$real/$input
  if [ "${input%.bz2}" != "$input" ]; then
    source=$work/$(basename "${input%.bz2}")
    bzip2 -dc "$real/$input" >"$source"
  fi
  compare "$input" "$source" points
  # With --osm-areas, the named areas that GDAL builds (closed ways of area
  # tags, multipolygons, also when cut at the extract's edge) are there too,
  # by name.
  ours=$("$poiconv" --osm-areas "$real/$input" - --to geojsonseq 2>"$work/err" | points | cut -d'|' -f1 | sort -u)
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || fail "poiconv --osm-areas $input: exit status $status: $(head -c 500 "$work/err")"
  theirs=$(gdal_features "$source" multipolygons | points | cut -d'|' -f1 | sort -u)
  missing=$(comm -13 <(echo "$ours") <(echo "$theirs"))
  [ -z "$missing" ] || fail "poiconv --osm-areas $input lacks GDAL's areas:"$'\n'"$missing"
done
GDAL_WHERE=()
KEYS=

# Tables with a header row and position columns, as R and Python packages
# ship them; GDAL is told the columns.
table() {
  local input=$1 x=$2 y=$3
  POI_OPTS=(--from table)
  GDAL_OO=(-oo "X_POSSIBLE_NAMES=$x" -oo "Y_POSSIBLE_NAMES=$y" -oo KEEP_GEOM_COLUMNS=NO)
  compare "$input" "$real/$input"
  POI_OPTS=()
  GDAL_OO=()
}
KEYS=area,nbikes
table csv/cycle_hire_xy.csv X Y
KEYS=iata,state
table csv/airports.csv longitude latitude
KEYS=id,val
table csv/test64.csv Longitude Latitude
KEYS=
table csv/cities.csv lon lat

[ "$failures" -eq 0 ] && echo "poiconv reads every real file as GDAL does"
exit $((failures > 0))
