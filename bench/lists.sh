#!/usr/bin/env bash
# The stages of a list against the plain conversion of the same records,
# and against GPSBabel's filters duplicate, sort, radius and polygon, with
# wall time and peak memory (GNU time's %M) of every command. Writes
# bench/lists-results.md.
#
#   bench/lists.sh [--records N] [--big-records M] [--runs R] [--dir DIR]
#
#   --records N      POIs of the main table (default 1000000)
#   --big-records M  POIs of the table that --sort name runs on for its peak
#                    memory (default 10000000; 0 skips it)
#   --runs R         timed runs of each poiconv row; the median counts
#                    (default 3; GPSBabel runs once)
#   --dir DIR        where the data goes (default /tmp/poi-lists-bench)
#   POICONV          the poiconv to measure (default build/bin/poiconv)
#
# Builds Release if needed. Never part of the tests or CI.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

records=1000000
big_records=10000000
runs=3
dir=/tmp/poi-lists-bench
while [ $# -gt 0 ]; do
  case $1 in
    --records) records=$2; shift 2 ;;
    --big-records) big_records=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    *) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done

scripts/install-deps.sh time gpsbabel >/dev/null
if [ -z "${POICONV:-}" ] && [ ! -x build/bin/poiconv ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target poiconv >/dev/null
fi
poiconv=${POICONV:-$root/build/bin/poiconv}
mkdir -p "$dir"
cd "$dir"

# ---------------------------------------------------------------- data
# A table of made-up POIs across central Europe; every tenth repeats an
# earlier one a few metres away under its name in capitals, so that
# --dedupe has work. Three parts of it for the merge.
gen_table() {
  python3 - "$1" "$2" <<'EOF'
import random, sys
n, path = int(sys.argv[1]), sys.argv[2]
r = random.Random(4711)
kinds = ["fuel", "cafe", "restaurant", "charging_station", "bakery", "pharmacy"]
towns = ["Köln", "Bonn", "Düsseldorf", "Aachen", "München", "Würzburg", "Görlitz", "Straßburg"]
rows = []
with open(path, "w", encoding="utf-8", newline="\n") as f:
    f.write("name,lat,lon,city,amenity\n")
    for i in range(n):
        if i % 10 == 9 and rows:
            name, lat, lon, town, kind = rows[r.randrange(len(rows))]
            name, lat, lon = name.upper(), lat + 0.00005, lon - 0.00005
        else:
            name = "%s %s %d" % (r.choice(["Café", "Tankstelle", "Bäckerei", "Apotheke", "Gasthof"]),
                                 r.choice(towns), r.randrange(100000))
            lat, lon = 45 + r.random() * 10, 2 + r.random() * 16
            town, kind = r.choice(towns), r.choice(kinds)
            if len(rows) < 100000:
                rows.append((name, lat, lon, town, kind))
        f.write("%s,%.6f,%.6f,%s,%s\n" % (name, lat, lon, town, kind))
EOF
}
# A border of 100,000 corners round Germany's middle, as .poly and as
# GPSBabel's polygon file (latitude, longitude per line).
gen_border() {
  python3 - <<'EOF'
import math
n = 100000
pts = []
for i in range(n):
    a = 2 * math.pi * i / n
    r = 3.0 + 0.4 * math.sin(37 * a) + 0.15 * math.sin(411 * a)
    pts.append((10.4 + r * math.cos(a) * 1.5, 51.0 + r * math.sin(a)))
with open("border.poly", "w") as f:
    f.write("border\n1\n")
    for lon, lat in pts + pts[:1]:
        f.write("   %.7f   %.7f\n" % (lon, lat))
    f.write("END\nEND\n")
with open("border.txt", "w") as f:
    for lon, lat in pts + pts[:1]:
        f.write("%.7f %.7f\n" % (lat, lon))
EOF
}
[ -f all.csv ] && [ "$(($(wc -l <all.csv) - 1))" -eq "$records" ] || gen_table "$records" all.csv
if [ ! -f part3.csv ] || [ all.csv -nt part3.csv ]; then
  awk -v n="$records" 'NR == 1 { for (i = 1; i <= 3; i++) print > ("part" i ".csv"); next }
    { print > ("part" (int((NR - 2) * 3 / n) + 1) ".csv") }' all.csv
fi
[ -f border.poly ] || gen_border

# ---------------------------------------------------------------- timing
# Prints "seconds peak-KiB" of one run.
measure() {
  /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null 2>err.txt || { echo "failed: $*" >&2; cat err.txt >&2; exit 1; }
  cat time.txt
}
# The median of R runs: "seconds peak-KiB".
median() {
  local i
  for ((i = 0; i < runs; i++)); do measure "$@"; done | sort -n | sed -n "$(((runs + 1) / 2))p"
}

rows=()
row() {
  local label=$1 base=$2
  shift 2
  local t m
  read -r t m < <(median "$@")
  rows+=("| $label | $t | $((m / 1024)) | $(python3 -c "print(f'{$t / $base:.2f}')") |")
  echo "$label: $t s, $((m / 1024)) MB" >&2
}

read -r plain plain_mem < <(median "$poiconv" all.csv plain.dat)
rows+=("| plain conversion, table → DAT | $plain | $((plain_mem / 1024)) | 1.00 |")
row "3 inputs merged, --bbox, --near, --where" "$plain" "$poiconv" --bbox 2,45,18,55 --near 10,50,2000km \
  --where 'amenity=fuel|cafe|restaurant|charging_station|bakery|pharmacy' part1.csv part2.csv part3.csv \
  -o merged.dat
row "--within a border of 100,000 corners" "$plain" "$poiconv" --within border.poly all.csv within.dat
row "--dedupe 25" "$plain" "$poiconv" --dedupe 25 all.csv dedupe.dat
row "--sort name" "$plain" "$poiconv" --sort name all.csv sorted.dat

kept=$("$poiconv" --progress --dedupe 25 all.csv dedupe.dat 2>&1 | sed -n 's/.* doppelt, \([0-9]*\) geschrieben.*/\1/p')
read -r _ dedupe_mem < <(median "$poiconv" --dedupe 25 all.csv dedupe.dat)

# GPSBabel on the same records, each filter once.
babel=()
babel_row() {
  local label=$1
  shift
  local t m
  read -r t m < <(measure gpsbabel -i unicsv -f all.csv "$@" -o unicsv -F babel.csv)
  babel+=("| $label | $t | $((m / 1024)) |")
  echo "gpsbabel $label: $t s, $((m / 1024)) MB" >&2
}
babel_row "duplicate (name and location)" -x duplicate,shortname,location
babel_row "sort by name" -x sort,shortname
babel_row "radius 2000 km" -x radius,lat=50,lon=10,distance=2000K
# GPSBabel tests every corner for every point: on all records this row
# would take hours, so it and poiconv's --within run on the first 20,000.
head -n 20001 all.csv >first.csv
read -r t m < <(measure gpsbabel -i unicsv -f first.csv -x polygon,file=border.txt -o unicsv -F babel.csv)
read -r ot om < <(measure "$poiconv" --within border.poly first.csv first.dat)
babel+=("| polygon of 100,000 corners, on the first 20,000 POIs only (poiconv --within: $ot s, $((om / 1024)) MB) | $t | $((m / 1024)) |")
echo "gpsbabel polygon on 20,000: $t s" >&2

big=""
if [ "$big_records" -gt 0 ]; then
  [ -f big.csv ] && [ "$(($(wc -l <big.csv) - 1))" -eq "$big_records" ] || gen_table "$big_records" big.csv
  read -r bt bm < <(measure "$poiconv" big.csv big-plain.dat)
  read -r st sm < <(measure "$poiconv" --sort name big.csv big-sorted.dat)
  big="| $big_records | $bt | $((bm / 1024)) | $st | $((sm / 1024)) | $(python3 -c "print(f'{$st / $bt:.2f}')") |"
fi

cd "$root"
{
  echo "# Lists: the stages against the plain conversion"
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M') UTC, $(nproc) cores, $records POIs (a table, CSV), median of $runs runs."
  echo "Written by \`bench/lists.sh\`; read the figures as ratios on a machine that may be busy."
  echo
  echo "| work | seconds | peak MB | ÷ plain |"
  echo "| --- | ---: | ---: | ---: |"
  printf '%s\n' "${rows[@]}"
  echo
  echo "The duplicate index kept $kept records: $(python3 -c "print(f'{($dedupe_mem - $plain_mem) * 1024 / $kept:.1f}')") bytes of peak memory per kept record above the plain conversion."
  echo
  echo "## GPSBabel's filters on the same $records POIs (unicsv in and out, one run each)"
  echo
  echo "| filter | seconds | peak MB |"
  echo "| --- | ---: | ---: |"
  printf '%s\n' "${babel[@]}"
  if [ -n "$big" ]; then
    echo
    echo "## --sort name on a larger table"
    echo
    echo "| POIs | plain s | plain peak MB | sorted s | sorted peak MB | ÷ plain |"
    echo "| ---: | ---: | ---: | ---: | ---: | ---: |"
    echo "$big"
  fi
} >bench/lists-results.md
cat bench/lists-results.md
