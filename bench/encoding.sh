#!/usr/bin/env bash
# Builds and runs the encoding micro-benchmark (bench/text_encoding_bench.cpp)
# in build-bench/: the core next to a byte-at-a-time loop. Installs Google
# Benchmark with apt-get when it is missing. Never part of the tests or CI.
#
#   bench/encoding.sh [BENCHMARK_ARGS...]     e.g. --benchmark_repetitions=5
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
if ! dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends libbenchmark-dev >/dev/null
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOI_BUILD_GUI=OFF -DPOI_BUILD_TESTS=OFF \
  -DPOI_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j "$(( $(nproc) < 2 ? $(nproc) : 2 ))" --target text_encoding_bench
build-bench/bin/text_encoding_bench "$@"
