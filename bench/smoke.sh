#!/usr/bin/env bash
# Builds the benchmarks and runs each of them briefly, plus one short round of
# the frame-rate measurement: a smoke test for CI, not a measurement.
#   bench/smoke.sh [BUILD_DIR]     default build-bench
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake -S . -B "$build" -DBUMPMAP_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target bmp_decode_bench scene_bench empty_loop frame_counter \
    bumpmap make_data
ctest --test-dir "$build" -L bench --output-on-failure
