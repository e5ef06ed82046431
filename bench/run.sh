#!/usr/bin/env bash
# The benchmark: poiconv, the window and the general converters on the same
# generated POIs, side by side with a plain copy of the file.
#
#   bench/run.sh [--records N] [--runs R] [--slow-runs S] [--big-records M]
#                [--dir DIR] [--seed S] [--keep]
#
#   --records N      POIs in the main input (default 1000000)
#   --runs R         timed runs per row, after one warm-up run (default 5)
#   --slow-runs S    timed runs of GPSBabel and ogr2ogr (default 3)
#   --big-records M  size of the second input for the peak-memory check
#                    (default 10 x N; 0 skips it)
#   --dir DIR        where the data goes (default $BENCH_DIR or /tmp/poi-bench)
#   --keep           keep the generated data
#
# Installs what it needs with apt-get (as root on Debian), builds Release if
# needed, prints the report and writes it to bench/results.md. Exits 1 when a
# command failed or produced wrong output. Never part of the tests or CI.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

records=1000000
runs=5
slow_runs=3
big_records=
dir=${BENCH_DIR:-/tmp/poi-bench}
seed=4711
keep=0

usage() { sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --records) records=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --slow-runs) slow_runs=$2; shift 2 ;;
    --big-records) big_records=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) usage ;;
    *) echo "bench/run.sh: unknown argument '$1'" >&2; usage ;;
  esac
done
big_records=${big_records:-$((records * 10))}

say() { echo "== $*" >&2; }

# ---------------------------------------------------------------- packages
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  say "installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

scripts/install-deps.sh
install_missing gpsbabel gdal-bin time strace xvfb xauth python3 coreutils

# ---------------------------------------------------------------- build
# The build folder is the one ./run.sh and ./test.sh use; only the programs
# measured here are built.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
elif ! grep -q '^CMAKE_BUILD_TYPE:[A-Z]*=Release$' build/CMakeCache.txt; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
targets=(poiconv)
available=$(cmake --build build --target help)
for t in poi-converter poi-window-bench; do
  grep -Eq "(^|[ .])$t(:|$| )" <<<"$available" && targets+=("$t")
done
say "building ${targets[*]} (Release)"
cmake --build build -j "${BENCH_JOBS:-$(nproc)}" --target "${targets[@]}" >/dev/null

# ---------------------------------------------------------------- data
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ "$keep" -eq 0 ]; then rm -rf "$dir"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

rm -rf "$dir"
mkdir -p "$dir"
c++ -std=c++17 -O2 -o "$dir/run_timer" bench/run_timer.cpp
say "generating $records POIs in $dir"
python3 bench/gen_pois.py --records "$records" --seed "$seed" \
  --csv "$dir/pois.csv" --asc "$dir/pois.asc" >"$dir/summary.json"
big_args=()
if [ "$big_records" -gt 0 ]; then
  say "generating $big_records POIs for the memory check"
  python3 bench/gen_pois.py --records "$big_records" --seed "$seed" --csv "$dir/big.csv" >/dev/null
  big_args=(--big-csv "$dir/big.csv" --big-records "$big_records")
fi

# ---------------------------------------------------------------- window
# The visible run needs an X server: Xvfb, started only when the window's
# test driver build/bin/poi-window-bench exists.
x_args=()
if [ -x build/bin/poi-window-bench ]; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  if [ -s "$dir/display" ]; then
    x_args=(--x-display ":$(head -n1 "$dir/display")")
  else
    say "Xvfb did not start; the window row is skipped"
  fi
fi

# ---------------------------------------------------------------- measure
say "measuring (median of $runs runs; GPSBabel and ogr2ogr $slow_runs)"
python3 bench/measure.py --bin "$root/build/bin" --timer "$dir/run_timer" --work "$dir" \
  --csv "$dir/pois.csv" --asc "$dir/pois.asc" --summary "$dir/summary.json" \
  --runs "$runs" --slow-runs "$slow_runs" "${x_args[@]}" "${big_args[@]}" \
  --out "$dir/results.json"

# Browse mode: how long after "Weiter" the next record is shown, in the
# largest file at hand.
browse_args=()
if [ ${#x_args[@]} -gt 0 ]; then
  browse_csv="$dir/pois.csv" browse_records=$records
  if [ "$big_records" -gt 0 ]; then browse_csv="$dir/big.csv" browse_records=$big_records; fi
  say "measuring browse steps in $browse_records records"
  if DISPLAY="${x_args[1]}" build/bin/poi-window-bench --browse "$browse_csv" 200 >"$dir/browse.txt" 2>/dev/null; then
    browse_args=(--browse "$dir/browse.txt" --browse-records "$browse_records")
  fi
fi

cp "$dir/results.json" bench/results.json
status=0
python3 bench/report.py bench/results.json --bin "$root/build/bin" --style "$root/bench/poi.style" \
  "${browse_args[@]}" >bench/results.md || status=$?
cat bench/results.md
if [ "$status" -ne 0 ]; then
  say "some rows failed; see the table"
fi
exit "$status"
