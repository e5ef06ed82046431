#!/usr/bin/env bash
# The OSM benchmark: poiconv reading an extract-like .osm.pbf, next to the
# decoding floor (osmium cat into libosmium's black hole) and GDAL's OSM
# driver producing the same POIs.
#
#   bench/osm.sh [--nodes N] [--runs R] [--dir DIR] [--keep]
#
#   --nodes N   nodes in the generated file (default 10000000); the areas
#               are measured once more at N/4 to show how they grow
#   --runs R    timed runs per row, after one warm-up run (default 3)
#   --dir DIR   where the data goes (default $BENCH_DIR or /tmp/poi-osm-bench)
#   --keep      keep the generated data
#
# Prints the report and writes it to bench/osm-results.md. Never part of the
# tests or CI; a row whose output is wrong makes it exit 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

nodes=10000000
runs=3
dir=${BENCH_DIR:-/tmp/poi-osm-bench}
keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --nodes) nodes=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    *) echo "bench/osm.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
say() { echo "== $*" >&2; }

scripts/install-deps.sh
for p in gdal-bin time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p" >/dev/null
done
# The build's default type is Release.
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DPOI_BUILD_GUI=OFF >/dev/null
cmake --build build -j2 --target poiconv >/dev/null
poiconv=$root/build/bin/poiconv

mkdir -p "$dir"
[ "$keep" = 1 ] || trap 'rm -rf "$dir"' EXIT
cd "$dir"
g++ -std=c++20 -O2 -o gen_osm "$root/bench/gen_osm.cpp" -lz -lbz2 -lexpat -lpthread
quarter=$((nodes / 4))
say "generating $nodes and $quarter nodes"
./gen_osm big.osm.pbf "$nodes" 4711
./gen_osm quarter.osm.pbf "$quarter" 4711

# One row: label, runs, command. Each run's wall time, CPU time (user +
# system, all threads) and peak RSS go to times.tsv.
: >times.tsv
row() {
  local label=$1 n=$2
  shift 2
  "$@" >/dev/null 2>&1 || { echo "bench/osm.sh: failed: $*" >&2; exit 1; }  # warm-up, page cache
  for _ in $(seq "$n"); do
    /usr/bin/time -f "%e %U %S %M" -o run.time "$@" >/dev/null 2>&1
    printf '%s\t%s\n' "$label" "$(cat run.time)" >>times.tsv
  done
  say "$label"
}

blackhole=(-f blackhole -o /dev/null --overwrite)
row "osmium cat -t node (decoding floor, nodes)" "$runs" osmium cat -t node big.osm.pbf "${blackhole[@]}"
row "osmium cat (decoding floor, all objects)" "$runs" osmium cat big.osm.pbf "${blackhole[@]}"
row "poiconv nodes with a name -> DAT" "$runs" "$poiconv" big.osm.pbf out.dat
row "poiconv --osm-tags amenity=fuel -> DAT" "$runs" "$poiconv" --osm-tags amenity=fuel big.osm.pbf fuel.dat
row "poiconv --osm-areas -> DAT" "$runs" "$poiconv" --osm-areas big.osm.pbf areas.dat
row "poiconv --osm-areas -> DAT, N/4 nodes" "$runs" "$poiconv" --osm-areas quarter.osm.pbf areas4.dat
rm -f ogr.csv
row "ogr2ogr OSM driver -> CSV, points with a name" 1 \
  sh -c 'rm -f ogr.csv && ogr2ogr -f CSV ogr.csv big.osm.pbf points -where "name IS NOT NULL"'

# The same POIs from both: one CSV line per POI, after ogr2ogr's header.
"$poiconv" big.osm.pbf check.csv
ours=$(wc -l <check.csv)
theirs=$(($(wc -l <ogr.csv) - 1))
[ "$ours" -eq "$theirs" ] || { echo "bench/osm.sh: poiconv $ours POIs, ogr2ogr $theirs" >&2; exit 1; }
areas=$("$poiconv" --progress --to dat --osm-areas big.osm.pbf /dev/null 2>&1 | tail -1)

python3 - "$nodes" "$ours" "$areas" "$(stat -c %s big.osm.pbf)" "$root/bench/osm-results.md" <<'PY'
import statistics, sys, subprocess, platform, datetime
nodes, pois, areas, size, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5]
rows = {}
for line in open("times.tsv"):
    label, fields = line.rstrip("\n").split("\t")
    wall, user, system, rss = fields.split()
    rows.setdefault(label, []).append((float(wall), float(user) + float(system), int(rss) / 1024))
def med(label, i): return statistics.median(r[i] for r in rows[label])
def peak(label): return max(r[2] for r in rows[label])
cpu = subprocess.run(["sh", "-c", "grep -m1 'model name' /proc/cpuinfo | cut -d: -f2"], capture_output=True, text=True).stdout.strip()
lines = [
    f"Measured {datetime.date.today()} on {subprocess.run(['nproc'], capture_output=True, text=True).stdout.strip()} cores, {cpu}, Linux {platform.release()}.",
    f"Input: generated extract, {nodes:,} nodes, {size / 1e6:.1f} MB .osm.pbf; {pois:,} nodes with a name. "
    f"With --osm-areas: {areas.replace('poiconv: ', '')}.",
    f"Median of the runs after one warm-up run; CPU is user + system time of all threads. File in the page cache.",
    "",
    "| Row | Runs | Median wall (s) | Median CPU (s) | Peak RSS (MB) |",
    "| --- | ---: | ---: | ---: | ---: |",
]
for label, rs in rows.items():
    lines.append(f"| {label} | {len(rs)} | {med(label, 0):.2f} | {med(label, 1):.2f} | {peak(label):.1f} |")
nodes_row, floor, ogr = "poiconv nodes with a name -> DAT", "osmium cat -t node (decoding floor, nodes)", "ogr2ogr OSM driver -> CSV, points with a name"
wall_ratio = med(nodes_row, 0) / med(floor, 0)
cpu_ratio = med(nodes_row, 1) / med(floor, 1)
ogr_ratio = med(ogr, 0) / med(nodes_row, 0)
yes = lambda ok: "yes" if ok else "**no**"
lines += [
    "",
    "| Target | Measured | Met |",
    "| --- | --- | --- |",
    f"| nodes only within 2x of osmium cat -t node | {wall_ratio:.2f}x wall, {cpu_ratio:.2f}x CPU | {yes(wall_ratio <= 2)} |",
    f"| at least 10x faster than ogr2ogr | {ogr_ratio:.1f}x | {yes(ogr_ratio >= 10)} |",
    f"| peak memory under 100 MB (nodes only) | {peak(nodes_row):.1f} MB | {yes(peak(nodes_row) < 100)} |",
    f"| --osm-areas at N and N/4 nodes | {med('poiconv --osm-areas -> DAT', 0):.2f} s / {med('poiconv --osm-areas -> DAT, N/4 nodes', 0):.2f} s, "
    f"{peak('poiconv --osm-areas -> DAT'):.0f} MB / {peak('poiconv --osm-areas -> DAT, N/4 nodes'):.0f} MB | (reported) |",
]
text = "\n".join(lines) + "\n"
print(text)
open(out, "w").write("# OSM benchmark results\n\nWritten by `bench/osm.sh`; `bench/README.md` says what the rows measure.\n\n" + text)
PY
