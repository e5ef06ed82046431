#!/usr/bin/env bash
# Our GPX, KML and GeoJSON as other programs see them: the schemas accept
# them, GDAL and GPSBabel read name, remark and position (GDAL our fields
# too), and what those programs write from our CSV comes back through
# poiconv with the same names and positions.
#   outside_tools.sh POICONV TESTDATA SCHEMAS
set -uo pipefail
poiconv=$1
data=$2
schemas=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Requires that $2 holds the text $3; $1 says what is checked.
holds() {
  grep -qF -- "$3" <<<"$2" || fail "$1: no '$3' in:"$'\n'"$(head -c 2000 <<<"$2")"
}

for input in pois.csv awkward.dat; do
  for ending in gpx kml geojson geojsons; do
    "$poiconv" "$data/golden/$input" "$work/${input%.*}.$ending" || fail "poiconv $input to $ending"
  done
done

# The schemas, from Debian packages.
for input in pois awkward; do
  xmllint --nonet --noout --schema "$schemas/gpx/gpx11.xsd" "$work/$input.gpx" 2>"$work/err" ||
    fail "GPX schema on $input: $(cat "$work/err")"
  xmllint --nonet --noout --schema "$schemas/kml/ogckml22.xsd" "$work/$input.kml" 2>"$work/err" ||
    fail "KML schema on $input: $(cat "$work/err")"
done

# GPX with properties: GPX's own elements where the schema takes their
# values, the rest in our namespace. The input holds values that the schema
# refuses in GPX's elements; the output must not.
if xmllint --nonet --noout --schema "$schemas/gpx/gpx11.xsd" "$data/gpx/properties.gpx" 2>/dev/null; then
  fail "gpx/properties.gpx is valid, so it shows nothing"
fi
"$poiconv" "$data/gpx/properties.gpx" "$work/properties.gpx" || fail "poiconv gpx/properties.gpx to GPX"
xmllint --nonet --noout --schema "$schemas/gpx/gpx11.xsd" "$work/properties.gpx" 2>"$work/err" ||
  fail "GPX schema on properties: $(cat "$work/err")"
out=$(cat "$work/properties.gpx")
for want in '<ele>53.5</ele><time>2024-05-01T12:30:00Z</time><name>Dom</name><cmt>Hohe Domkirche</cmt>' \
  '<poi:property key="name:de">Kölner Dom</poi:property>' '<poi:baujahr>1248</poi:baujahr>' \
  '<poi:time>gestern</poi:time>'; do
  holds "properties GPX" "$out" "$want"
done
# GDAL shows each property whose key can be an element's name as a field of
# its own; the others share the field poi_property.
out=$(ogrinfo -ro -al "$work/properties.gpx" 2>&1)
for want in "poi_baujahr (Integer) = 1248" "poi_time (String) = gestern" "poi_ele (String) = hoch" \
  "poi_property (String) = "; do
  holds "ogrinfo properties GPX" "$out" "$want"
done
out=$(gpsbabel -i gpx -f "$work/properties.gpx" -o unicsv -F - 2>&1)
for want in '1,50.941330,6.958030,"Dom",' '"Kathedrale"' '2,48.398410,9.992500,"Münster, Ulm",' \
  '"höchster Kirchturm"'; do
  holds "gpsbabel properties GPX" "$out" "$want"
done

# GDAL: name, remark, position and our fields in every format.
out=$(ogrinfo -ro -al "$work/pois.gpx" 2>&1)
for want in "name (String) = Dom" "desc (String) = Kathedrale" "poi_street (String) = Domkloster" \
  "poi_city (String) = Köln" "POINT (6.95803 50.94133)"; do holds "ogrinfo GPX" "$out" "$want"; done
out=$(ogrinfo -ro -al "$work/pois.kml" 2>&1)
for want in "Name (String) = Dom" "description (String) = Kathedrale" "addr_street (String) = Domkloster" \
  "POINT (6.95803 50.94133)"; do holds "ogrinfo KML" "$out" "$want"; done
# KML with properties: GDAL's SimpleData read, our Data valid under the
# schema and shown by GDAL as fields (its KML driver makes ':' and other
# characters '_').
ogr2ogr -f KML "$work/gdal-props.kml" "$data/kml/gdal-pois.geojson" 2>"$work/err" ||
  fail "ogr2ogr KML: $(cat "$work/err")"
for input in "$work/gdal-props.kml" "$data/kml/gdal-pois.kml"; do
  "$poiconv" "$input" "$work/props.kml" || fail "poiconv $input to KML"
  xmllint --nonet --noout --schema "$schemas/kml/ogckml22.xsd" "$work/props.kml" 2>"$work/err" ||
    fail "KML schema with properties: $(cat "$work/err")"
  out=$(ogrinfo -ro -al "$work/props.kml" 2>&1)
  for want in "Name (String) = Dom" "addr_street (String) = Domkloster" "addr_housenumber (String) = 4" \
    "addr_postcode (String) = 50667" "addr_city (String) = Köln" "Telefon (String) = 0221 17940200" \
    "name_de (String) = Kölner Dom" "_id (String) = way/4532022" "Feld_7 (String) = sieben" \
    "addr_city (String) = Αθήνα" "name_de (String) = Syntagma-Platz"; do
    holds "ogrinfo KML with properties from $(basename "$input")" "$out" "$want"
  done
done
for ending in geojson geojsons; do
  out=$(ogrinfo -ro -al "$work/awkward.$ending" 2>&1)
  for want in "name (String) = Dom" "description (String) = Kathedrale" "addr:street (String) = Domkloster" \
    "poi:header (String) = Trava" "poi:x2 (String) = nan" "POINT (6.95803 50.94133)"; do
    holds "ogrinfo $ending" "$out" "$want"
  done
done

# GDAL: properties of every kind, and Unicode keys, as fields of their types.
for ending in geojson geojsons; do
  "$poiconv" "$data/geojson/properties.geojson" "$work/properties.$ending" || fail "poiconv properties to $ending"
  out=$(ogrinfo -ro -al "$work/properties.$ending" 2>&1)
  for want in "int (Integer) = 42" "neg (Real) = -0.0005" "ja (Integer(Boolean)) = 1" "nichts (String) = (null)" \
    'liste (String(JSON)) = [ 1, "zwei", [ 3, { "vier": 4 } ], null, true, [ ] ]' "@id (String) = node/1" \
    "addr:street (String) = Тверская улица" "name:zh (String) = 莫斯科" "Feld 7 (String) = сім" \
    '空 (String(JSON)) = { "键": [ "值", 1.5 ] }'; do
    holds "ogrinfo properties $ending" "$out" "$want"
  done
done

# Packed outputs, opened by GDAL through its virtual file systems: our KMZ
# is a zip with doc.kml, our .geojson.gz a gzip stream.
"$poiconv" "$work/pois.kml" "$work/packed.kmz" || fail "poiconv to KMZ"
"$poiconv" "$work/pois.geojson" "$work/packed.geojson.gz" || fail "poiconv to .geojson.gz"
for source in "/vsizip/$work/packed.kmz/doc.kml" "$work/packed.kmz" "/vsigzip/$work/packed.geojson.gz"; do
  out=$(ogrinfo -ro -al "$source" 2>&1)
  for want in "Dom" "Kathedrale" "POINT (6.95803 50.94133)"; do holds "ogrinfo $source" "$out" "$want"; done
done
# GPSBabel reads the GPX that poiconv unpacks from a .gpx.gz.
"$poiconv" "$work/pois.gpx" "$work/packed.gpx.gz" || fail "poiconv to .gpx.gz"
"$poiconv" "$work/packed.gpx.gz" "$work/unpacked.gpx" || fail "poiconv from .gpx.gz"
out=$(gpsbabel -i gpx -f "$work/unpacked.gpx" -o unicsv -F - 2>&1)
holds "gpsbabel GPX from .gpx.gz" "$out" '1,50.941330,6.958030,"Dom","Kathedrale"'

# GPSBabel: name, remark, position.
for ending in gpx kml geojson; do
  out=$(gpsbabel -i "$ending" -f "$work/pois.$ending" -o unicsv -F - 2>&1)
  holds "gpsbabel $ending" "$out" '1,50.941330,6.958030,"Dom","Kathedrale"'
  holds "gpsbabel $ending" "$out" '2,48.398410,9.992500,"Münster, Ulm","höchster Kirchturm"'
done

# What the others write from our CSV comes back with the same names and
# positions. They want UTF-8 and a header row; both are given to our CSV
# as poiconv writes it.
"$poiconv" "$data/golden/pois.csv" "$work/ours.csv"
# Name and position of each record of a GeoJSON sequence on stdin.
names_and_positions() {
  python3 -c '
import json, sys
for text in sys.stdin.read().split("\x1e")[1:]:
    f = json.loads(text)
    lon, lat = f["geometry"]["coordinates"][:2]
    print("%s|%.5f|%.5f" % (f["properties"].get("name", ""), lon, lat))'
}
expected=$("$poiconv" "$work/ours.csv" - --to geojsonseq | names_and_positions)
python3 - "$work/ours.csv" "$work/headed.csv" <<'PY'
import csv, sys
rows = open(sys.argv[1], encoding="cp1252", newline="").read().split("\r\n")[:-1]
with open(sys.argv[2], "w", encoding="utf-8", newline="") as out:
    w = csv.writer(out)
    w.writerow(["name", "lon", "lat"])
    for row in csv.reader(rows):
        w.writerow([row[0], row[2], row[3]])
PY

for format in GPX KML GeoJSON GeoJSONSeq; do
  ending=$(tr '[:upper:]' '[:lower:]' <<<"$format")
  [ "$format" = GeoJSONSeq ] && ending=geojsons
  ogr2ogr -f "$format" "$work/gdal.$ending" "$work/headed.csv" -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat \
    -a_srs EPSG:4326 -select name 2>"$work/err" || fail "ogr2ogr $format: $(cat "$work/err")"
  got=$("$poiconv" "$work/gdal.$ending" - --to geojsonseq 2>&1 | names_and_positions)
  [ "$got" = "$expected" ] || fail "GDAL $format back through poiconv:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
done
for format in gpx kml geojson; do
  gpsbabel -i unicsv -f "$work/headed.csv" -o "$format" -F "$work/babel.$format" 2>"$work/err" ||
    fail "gpsbabel $format: $(cat "$work/err")"
  got=$("$poiconv" "$work/babel.$format" - --to geojsonseq 2>&1 | names_and_positions)
  [ "$got" = "$expected" ] || fail "GPSBabel $format back through poiconv:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
done

[ "$failures" -eq 0 ] && echo "all outside tools agree"
exit $((failures > 0))
