#!/usr/bin/env bash
# Builds the converter, poiconv, and runs it: only poiconv and what it
# needs, so that the first conversion comes within minutes on a fresh
# machine (./test.sh builds the window and the tests).
#   ./run.sh                  converts examples/pois.csv to build/pois.dat and shows the result
#   ./run.sh ARGS...          runs poiconv with ARGS (see ./run.sh --help)
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh --core
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOI_BUILD_GUI=OFF -DPOI_BUILD_TESTS=OFF >/dev/null
cmake --build build --target poiconv

if [ $# -gt 0 ]; then
  exec build/bin/poiconv "$@"
fi

build/bin/poiconv --progress examples/pois.csv build/pois.dat
echo "Geschrieben: build/pois.dat ($(stat -c %s build/pois.dat) Bytes). Der erste Datensatz:"
build/bin/poiconv --show build/pois.dat | sed -n '1,15p'
