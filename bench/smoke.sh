#!/usr/bin/env bash
# Builds the benchmarks and runs each of them briefly, plus one short round of
# the frame-rate measurement: a smoke test for CI, not a measurement. Uses the
# CMake preset "bench" (build-bench/).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh  # as on a fresh machine: what is missing, as root
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)"
ctest --preset bench
