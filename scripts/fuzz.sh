#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#
#   scripts/fuzz.sh                          every target, 180 seconds each
#   scripts/fuzz.sh csv_reader dat_reader    only these targets
#   FUZZ_SECONDS=1800 FUZZ_JOBS=2 scripts/fuzz.sh
#
# Targets: parse_coordinate coord_round_trip csv_reader asc_reader dat_reader
# text_encoding gpx_reader kml_reader geojson_reader osm_reader areas_reader table_reader any_input
# (any bytes, packed or not, read by the format that recognises them).
# The seeds are in fuzz/corpus/<target>; what a run adds to them stays in
# the build folder (<build>/corpus/<target>), with a log per target in
# <build>/logs and any finding in <build>/findings. The script fails when a
# target has found something: a crash, a broken invariant, a hang (over
# FUZZ_TIMEOUT seconds for one input) or memory beyond FUZZ_RSS_MB. The
# fuzzers run at the lowest priority, so on a busy machine an input may
# wait seconds for the processor: the hang limit is generous for that.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-180}
jobs=${FUZZ_JOBS:-1}
timeout=${FUZZ_TIMEOUT:-60}
rss_mb=${FUZZ_RSS_MB:-2048}
build=${FUZZ_BUILD_DIR:-build-fuzz}
cxx=${FUZZ_CXX:-clang++}
all=(parse_coordinate coord_round_trip csv_reader asc_reader dat_reader text_encoding gpx_reader kml_reader
  geojson_reader osm_reader areas_reader table_reader any_input)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

if ! command -v "$cxx" >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang >/dev/null
fi
scripts/install-deps.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPOI_BUILD_GUI=OFF -DPOI_BUILD_TESTS=OFF -DPOI_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 2 ? $(nproc) : 2 ))"

mkdir -p "$build/logs" "$build/findings"
run_target() {
  local t=$1
  mkdir -p "$build/corpus/$t"
  echo "fuzz: $t for ${seconds}s, log $build/logs/$t.log"
  # The first folder receives the new inputs; the seeds stay as they are.
  nice -n 19 "$build/bin/${t}_fuzzer" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss_mb" \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
    "$build/corpus/$t" "fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 && status=0 || status=$?
  echo "$status" >"$build/logs/$t.status"
}

running=0
for t in "${targets[@]}"; do
  [ -d "fuzz/corpus/$t" ] || { echo "fuzz: unknown target $t" >&2; exit 2; }
  rm -f "$build/logs/$t.status"
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=()
for t in "${targets[@]}"; do
  [ "$(cat "$build/logs/$t.status" 2>/dev/null)" = 0 ] || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in: ${failed[*]} (see $build/logs and $build/findings)" >&2
  exit 1
fi
echo "fuzz: no findings"
