#!/usr/bin/env bash
# Builds the converter and runs it.
#   ./run.sh                  converts examples/pois.csv to build/pois.dat and shows the result
#   ./run.sh ARGS...          runs poiconv with ARGS (see ./run.sh --help)
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build

if [ $# -gt 0 ]; then
  exec build/bin/poiconv "$@"
fi

build/bin/poiconv --progress examples/pois.csv build/pois.dat
echo "Geschrieben: build/pois.dat ($(stat -c %s build/pois.dat) Bytes). Der erste Datensatz:"
build/bin/poiconv --show build/pois.dat | sed -n '1,15p'
